// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sstream>

#include "standard_options.h"
#include "suite_version.h"

namespace {

// The expected texts below spell out this name, synopsis and text, so a change here must be made
// there too.
const program_help example{"prog", "IN OUT", "Reads IN, writes OUT.\n"};

// Both streams are kept beside the outcome, so that a test can also check that nothing went to the
// wrong one.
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

// The rows cover no arguments at all, an empty argument kept as an operand, and a second "--",
// which is an operand because the first has already ended the options.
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
        // Joining the two texts checks in one comparison that both streams stayed empty.
        EXPECT_EQ(t.out + t.err, "");
    }
}

// Rows with "-x" or "-" show that a request wins over an argument that would be refused, on
// whichever side of it that stands. With both requests given, the first decides.
TEST(standard_options, help_and_version_end_the_run_with_status_0_on_standard_output)
{
    // Built from suite_version, so a new version number needs no change here.
    const std::string version_line = std::string("prog (ROVA suite) ") + suite_version + "\n";
    struct row {
        std::vector<std::string> args;
        bool help;  // else the version
    } rows[] = {
        {{"in.crd", "--help", "-x"}, true},
        {{"-h"}, true},
        {{"-x", "out.crd", "-h"}, true},
        {{"--version", "--help"}, false},
        {{"-V", "-h"}, false},
        {{"in.crd", "-", "-V"}, false},
    };
    for (const row& r : rows) {
        outcome_text t = read(r.args);
        EXPECT_FALSE(t.outcome.go_on) << r.args.size();
        EXPECT_EQ(t.outcome.status, 0);
        EXPECT_EQ(t.err, "");
        if (r.help) {
            // Searching backwards from position 0 can match only at the start, so this checks how
            // the text begins; the rest is checked by parts.
            EXPECT_EQ(t.out.rfind("Usage: prog IN OUT\nReads IN, writes OUT.\n", 0), 0u) << t.out;
            for (const char* part : {"-h, --help", "-V, --version", "man prog"})
                EXPECT_NE(t.out.find(part), std::string::npos) << part;
        } else {
            EXPECT_EQ(t.out, version_line);
        }
    }
    // After "--" they are file names.
    EXPECT_EQ(read({"--", "-h", "-V"}).outcome.operands, (std::vector<std::string>{"-h", "-V"}));
}

// "  -h, --help" is 12 characters and gets 5 blanks to reach column 17.
TEST(standard_options, the_shared_lines_of_help_line_up_in_the_given_column)
{
    EXPECT_EQ(standard_options_help(17),
              "  -h, --help     show this help and exit\n"
              "  -V, --version  show the version and exit\n"
              "  --             end of the options: a file name after it may start with '-'\n");
}

// "-hV" is not split into two short options, and "--vers" is not completed to "--version": just
// the exact spellings count.
TEST(standard_options, any_other_dash_argument_is_refused_and_never_an_operand)
{
    for (const char* arg : {"-x", "-hV", "--helpme", "--vers", "--output=x"}) {
        // The operand before the refused argument has already been gathered when the refusal
        // comes, so the empty list checked below shows that it is not handed on.
        outcome_text t = read({"in.crd", arg, "out.crd"});
        EXPECT_FALSE(t.outcome.go_on) << arg;
        EXPECT_EQ(t.outcome.status, 1) << arg;
        EXPECT_TRUE(t.outcome.operands.empty()) << arg;
        EXPECT_EQ(t.out, "") << arg;
        EXPECT_EQ(t.err, std::string("prog: unknown option '") + arg +
                             "'\nUsage: prog IN OUT\nTry 'prog --help' for more information.\n");
    }
    // A lone "-" would be standard input or output, which these files cannot be.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-", "out.crd"}, {"in.crd", "--", "-"}}) {
        // The second row shows that "--" does not turn a lone "-" into a file name, though it does
        // so for other arguments that start with '-'.
        outcome_text t = read(args);
        EXPECT_FALSE(t.outcome.go_on);
        EXPECT_EQ(t.outcome.status, 1);
        EXPECT_EQ(t.out, "");
        EXPECT_EQ(t.err, "prog: '-' (standard input or output) cannot be one of prog's files; give a "
                         "file name (./- for a file named -)\nUsage: prog IN OUT\nTry 'prog --help' "
                         "for more information.\n");
    }
}
