#include <gtest/gtest.h>

#include <sstream>

#include "standard_options.h"
#include "suite_version.h"

namespace {

const program_help example{"prog", "IN OUT", "Reads IN, writes OUT.\n"};

struct outcome_text {
    option_outcome outcome;
    std::string out, err;
};

outcome_text read(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    option_outcome o = read_standard_options(args, example, out, err);
    return {o, out.str(), err.str()};
}

}  // namespace

TEST(standard_options, operands_go_on_in_order_and_double_dash_ends_the_options)
{
    struct row {
        std::vector<std::string> args, operands;
    } rows[] = {
        {{}, {}},
        {{"in.crd", "out.crd"}, {"in.crd", "out.crd"}},
        {{"", "x"}, {"", "x"}},
        {{"--", "-in.crd", "--help"}, {"-in.crd", "--help"}},
        {{"a", "--", "--", "b"}, {"a", "--", "b"}},
    };
    for (const row& r : rows) {
        outcome_text t = read(r.args);
        EXPECT_TRUE(t.outcome.go_on);
        EXPECT_EQ(t.outcome.operands, r.operands);
        EXPECT_EQ(t.out + t.err, "");
    }
}

TEST(standard_options, help_and_version_end_the_run_with_status_0_on_standard_output)
{
    outcome_text help = read({"in.crd", "--help", "-x"});
    EXPECT_FALSE(help.outcome.go_on);
    EXPECT_EQ(help.outcome.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: prog IN OUT\nReads IN, writes OUT.\n", 0), 0u) << help.out;
    for (const char* part : {"--help", "--version", "man prog"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;

    outcome_text version = read({"--version", "--help"});
    EXPECT_FALSE(version.outcome.go_on);
    EXPECT_EQ(version.outcome.status, 0);
    EXPECT_EQ(version.out, std::string("prog (ROVA suite) ") + suite_version + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(standard_options, any_other_dash_argument_is_refused_and_never_an_operand)
{
    for (const char* arg : {"-", "-h", "-x", "--helpme", "--vers", "--output=x"}) {
        outcome_text t = read({"in.crd", arg, "out.crd"});
        EXPECT_FALSE(t.outcome.go_on) << arg;
        EXPECT_EQ(t.outcome.status, 1) << arg;
        EXPECT_TRUE(t.outcome.operands.empty()) << arg;
        EXPECT_EQ(t.out, "") << arg;
        EXPECT_EQ(t.err, std::string("prog: unknown option '") + arg +
                             "'\nUsage: prog IN OUT\nTry 'prog --help' for more information.\n");
    }
}
