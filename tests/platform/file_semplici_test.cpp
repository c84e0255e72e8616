#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_semplici.h"

namespace {

// A file field's text becomes the path the jobs compare and log: absolute, without "." or
// "..", an empty field staying empty.
TEST(PercorsoCompleto, RelativoAssolutoEVuoto) {
    const std::string qui = std::filesystem::current_path().string();
    EXPECT_EQ(platform::PercorsoCompleto(""), "");
    EXPECT_EQ(platform::PercorsoCompleto("brani/../canzone.mid"), qui + "/canzone.mid");
    EXPECT_EQ(platform::PercorsoCompleto("./canzone.mid"), qui + "/canzone.mid");
    EXPECT_EQ(platform::PercorsoCompleto("/musica/./brani/../canzone.kar"), "/musica/canzone.kar");
}

}  // namespace
