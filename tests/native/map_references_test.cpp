/*
 * Publishes a settings map under a reference made of an object value and a counter, then takes it
 * back: altered or empty references yield null, and the published one yields the map exactly once.
 */
#include <gtest/gtest.h>

#include "settings/map_references.h"
#include "settings/settings_containers.h"

namespace {

TEST(MapReferences, OnlyAPublishedReferenceNamesAMapAndOnlyOnce)
{
    auto map = std::make_shared<CSettingsMap>();
    // The weak pointer watches the map's lifetime without prolonging it.
    std::weak_ptr<CSettingsMap> watch = map;
    const SettingsMapReference reference = qor::PublishMapReference(std::move(map));
    EXPECT_FALSE(watch.expired()) << "the registry keeps the map alive";

    EXPECT_EQ(qor::TakeMapReference({reference.object, reference.counter + 1}), nullptr);
    EXPECT_EQ(qor::TakeMapReference({reference.object + 8, reference.counter}), nullptr);
    EXPECT_EQ(qor::TakeMapReference({}), nullptr);

    std::shared_ptr<CSettingsMap> taken = qor::TakeMapReference(reference);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(qor::TakeMapReference(reference), nullptr) << "a reference carries one count";
    taken.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
