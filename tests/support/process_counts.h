// Counts a test's client program reports about itself.
#pragma once

namespace qor::test {

unsigned long OwnThreadCount();

}  // namespace qor::test
