#include "platform/cartella_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(CartellaTemp, NewFoldersAreFreshAndPrivate) {
    const std::string a = platform::NuovaCartellaTemporanea("lavoro_"), b = platform::NuovaCartellaTemporanea("lavoro_");
    EXPECT_NE(a, b);
    for (const std::string& c : {a, b}) {
        EXPECT_EQ(c.rfind(platform::CartellaTemporanea() + "lavoro_", 0), 0u) << c;
        EXPECT_EQ(c.back(), '/');
        EXPECT_TRUE(fs::is_empty(c));
        struct stat st {};
        ASSERT_EQ(stat(c.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        fs::remove_all(c);
    }
}

}  // namespace
