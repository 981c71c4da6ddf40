// The library's service reads against tablet-sim's service core on threads of this program: one
// service for the whole program (the library's channel and version gate last as long as the
// process), whose set-up each test chooses. Every request it was sent is in its log, with the
// header of its image; every trace line the library writes is recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/tablet_service.h"

namespace qor::test {

using AnswerFunction = std::function<service::Answer(const service::Request&)>;

// A set-up from service/configs (copied beside the test program).
void UseSetup(const std::string& fileName);
// A set-up given as the text of a set-up file.
void UseSetupText(const std::string& text);
// A model that answers every request through `answer`.
void UseAnswers(AnswerFunction answer);
// A model of the set-up `fileName` of its own, for `answer` to hand requests on to.
std::shared_ptr<service::ServiceModel> SetupModel(const std::string& fileName);

service::TabletService& Service();
// The requests logged since the test began, without the relay thread's fetches of notifications
// (Listen): those come when the relay thread gets to them, a test later on a loaded machine.
std::vector<service::RequestRecord> Requests();
// Trace lines written since the last call (or the test's start).
std::vector<std::string> TakeTraceLines();

// The 32-bit field at `offset` of a request image's header (the descriptors included).
std::uint32_t HeaderWord(const service::RequestRecord& record, std::size_t offset);

// Each test starts with the built-in set-up, an empty log, no faults and no trace lines.
class LibraryServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qor::test
