// Replays every file of each fuzz target's corpus (seeds and kept crashes)
// through the target, in the sanitized build: a crash, a sanitizer report or
// a leak ends the program and fails the test.

#include "fuzz_registry.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::vector<fuzz_target_t> all_targets()
{
    std::vector<fuzz_target_t> v;
    for (const fuzz_target_t* t = fuzz_targets; t->name; ++t)
        v.push_back(*t);
    return v;
}

std::vector<std::string> corpus_files(const std::string& dir)
{
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

class Replay : public testing::TestWithParam<fuzz_target_t>
{
};

TEST_P(Replay, EveryFileOfTheCorpus)
{
    const fuzz_target_t& t = GetParam();
    const std::vector<std::string> files =
        corpus_files(std::string(VELDMARK_FUZZ_CORPUS_DIR) + "/" + t.name);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << t.name;
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        ASSERT_TRUE(in) << f;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        SCOPED_TRACE(f);
        EXPECT_EQ(t.entry(bytes.data(), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Replay, testing::ValuesIn(all_targets()),
                         [](const testing::TestParamInfo<fuzz_target_t>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
