// kelvaro-gendata run as a program, in an empty folder of its own, with arguments it must answer
// without making a data folder: --help, an option where the folder's name goes, a size that is no
// whole number of 0 or more or one past the largest allowed, a wrong number of arguments, each naming
// the argument it refuses.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct ToolRun {
    int status = -1;
    std::string out, err;
    std::vector<std::string> made; // what is in the folder it ran in afterwards
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the tool with `args` in a new empty folder, its output caught in files beside that folder.
ToolRun run(const std::vector<std::string>& args) {
    TempDir work("kelvaro-gendata-test");
    const fs::path cwd = work.path() / "cwd", out = work.path() / "out", err = work.path() / "err";
    fs::create_directory(cwd);
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(KELVARO_GENDATA)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KELVARO_GENDATA, argv.data());
        _exit(127);
    }
    ToolRun r;
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    r.out = readFile(out);
    r.err = readFile(err);
    for (const auto& e : fs::directory_iterator(cwd))
        r.made.push_back(e.path().filename().string());
    return r;
}

TEST(KelvaroGendata, AnswersWhatItCannotTakeAndMakesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string named; // what stderr (status 2) or stdout (status 0) must hold
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: "},
        {{"-h"}, 0, "usage: "},
        {{"-x"}, 2, "unknown option -x"},
        {{"--size", "1", "1", "1", "1"}, 2, "unknown option --size"},
        {{"--help", "1", "1", "1", "1"}, 2, "unknown option --help"},
        {{""}, 2, "DIR is empty"},
        {{"adat", "1x", "1", "1", "1"}, 2, "DEVICES must be a whole number of 0 or more, not \"1x\""},
        {{"adat", "1", "-5", "1", "1"}, 2, "SOFTWARE must be a whole number of 0 or more, not \"-5\""},
        {{"adat", "1", "1", "", "1"}, 2, "ELEMENTS must be a whole number of 0 or more, not \"\""},
        {{"adat", "1", "1", "1", "+1"}, 2, "MOVEMENTS must be a whole number of 0 or more, not \"+1\""},
        {{"adat", "0", "0", "0", "0", "0", "0", "99999999999"},
         2,
         "REPAIRS \"99999999999\" is past the largest allowed, 2147483647"},
        {{"adat", "2147483648"}, 2, "DEVICES \"2147483648\" is past the largest allowed, 2147483647"},
        {{"adat", "0", "0", "0", "0", " 1", "0", "0"},
         2,
         "ASSOCIATIONS must be a whole number of 0 or more, not \" 1\""},
        {{}, 2, "usage: "},
        // a wrong number of sizes names the sizes given, a wrong one among them first
        {{"adat", "1x"}, 2, "DEVICES must be a whole number of 0 or more, not \"1x\""},
        {{"adat", "1"}, 2, "1 size given, the last DEVICES \"1\": give none, 4 (DEVICES to MOVEMENTS) or 7"},
        {{"adat", "1", "2", "3", "4", "5"}, 2, "5 sizes given, the last ASSOCIATIONS \"5\""},
        {{"adat", "0", "0", "0", "0", "0", "0", "0", "x"}, 2, "unexpected argument \"x\" after REPAIRS"},
    };
    for (const Case& c : cases) {
        std::string call;
        for (const std::string& a : c.args)
            call += " '" + a + "'";
        SCOPED_TRACE("kelvaro-gendata" + call);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(r.made.empty()) << "made " << r.made.at(0);
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.named), std::string::npos) << r.out << r.err;
        if (c.status == 2) {
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
        }
    }
}

// Sizes of 0 are sizes: the folder is made, with nothing beside it.
TEST(KelvaroGendata, MakesTheFolderOfSizesZero) {
    const ToolRun r = run({"adat", "0", "0", "0", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.made, std::vector<std::string>{"adat"});
}

} // namespace
