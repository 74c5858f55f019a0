// SPDX-License-Identifier: Apache-2.0
// Saving in two steps: a prepared file changes nothing until it is committed,
// and a discarded one leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "file_save.h"
#include "same_file.h"
#include "test_files.h"

TEST(file_save, prepared_files_change_nothing_until_committed)
{
    temp_folder tmp;
    write_file(tmp.file("a.dat"), "earlier a");
    pending_file a, b;
    std::string problem;
    ASSERT_TRUE(file_prepare("new a", tmp.file("a.dat"), "the data file", a, problem)) << problem;
    ASSERT_TRUE(file_prepare("new b", tmp.file("b.crd"), "the form file", b, problem)) << problem;
    EXPECT_EQ(read_file(tmp.file("a.dat")), "earlier a");
    EXPECT_FALSE(tmp.has("b.crd"));

    file_discard(b);
    ASSERT_TRUE(file_commit(a, problem)) << problem;
    EXPECT_EQ(read_file(tmp.file("a.dat")), "new a");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"a.dat"});
}

TEST(file_save, messages_name_the_kind_of_file)
{
    temp_folder tmp;
    std::filesystem::create_directory(tmp.file("sub"));
    std::string problem;
    EXPECT_FALSE(file_can_be_created(tmp.file("sub"), "the form file", problem));
    EXPECT_EQ(problem, "the form file " + tmp.file("sub") + " is a folder, not a file");
    EXPECT_FALSE(file_can_be_created("", "the data file", problem));
    EXPECT_EQ(problem, "the file name of the data file is empty");
    EXPECT_FALSE(file_save("x", "/dev/null", "the data file", problem));
    EXPECT_EQ(problem, "the data file /dev/null exists and is not a plain file");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"sub"});
}

// A symbolic link as the name is followed and stays a link, also when its
// file does not exist yet (the file is created where the link points).
TEST(file_save, links_are_followed_and_kept)
{
    temp_folder tmp;
    std::filesystem::create_directory(tmp.file("a"));
    std::filesystem::create_directory(tmp.file("b"));
    struct row { const char* link; const char* target; const char* target_file; } rows[] = {
        {"a/dangling.crd", "../b/new.crd", "b/new.crd"},       // relative, no file yet
        {"a/absolute.crd", nullptr, "b/abs.crd"},              // absolute, no file yet
        {"a/chain.crd", "dangling.crd", "b/new.crd"},          // a link to a dangling link
        {"a/existing.crd", "../b/old.crd", "b/old.crd"},       // a file that exists
    };
    write_file(tmp.file("b/old.crd"), "earlier");
    for (const row& r : rows) {
        std::string target = r.target ? r.target : tmp.file(r.target_file);
        std::filesystem::create_symlink(target, tmp.file(r.link));
        std::string problem;
        ASSERT_TRUE(file_can_be_created(tmp.file(r.link), "the report", problem)) << problem;
        ASSERT_TRUE(file_save(std::string("text of ") + r.link, tmp.file(r.link), "the report",
                              problem))
            << problem;
        EXPECT_TRUE(std::filesystem::is_symlink(tmp.file(r.link))) << r.link;
        EXPECT_EQ(read_file(tmp.file(r.target_file)), std::string("text of ") + r.link);
    }
    std::filesystem::create_symlink("nowhere/x.crd", tmp.file("a/lost.crd"));
    std::string problem;
    EXPECT_FALSE(file_can_be_created(tmp.file("a/lost.crd"), "the report", problem));
    EXPECT_NE(problem.find("there is no folder"), std::string::npos) << problem;
    std::filesystem::create_symlink("loop2.crd", tmp.file("a/loop1.crd"));
    std::filesystem::create_symlink("loop1.crd", tmp.file("a/loop2.crd"));
    EXPECT_FALSE(file_can_be_created(tmp.file("a/loop1.crd"), "the report", problem));
    EXPECT_EQ(problem, "the report " + tmp.file("a/loop1.crd") + " is a loop of symbolic links");
}

// Links of another user (uid 65534, nobody) are followed only where the
// kernel follows them too: outside a sticky folder, or in one that user owns;
// one that leads to no file is never followed. Nothing is written then.
TEST(file_save, links_of_another_user_where_the_kernel_refuses_them)
{
    if (geteuid() != 0) GTEST_SKIP() << "giving links to another user needs the superuser";
    const uid_t other = 65534;
    temp_folder tmp;
    for (const char* f : {"sticky", "theirs", "plain"}) std::filesystem::create_directory(tmp.file(f));
    chmod(tmp.file("sticky").c_str(), 01777);
    chmod(tmp.file("theirs").c_str(), 01777);
    ASSERT_EQ(chown(tmp.file("theirs").c_str(), other, other), 0);
    write_file(tmp.file("victim.txt"), "notes");
    struct row { const char* link; const char* target; bool theirs; const char* says; } rows[] = {
        {"sticky/r.crd", "../victim.txt", true, "of another user in the shared folder"},
        {"sticky/new.crd", "../made.txt", true, "of another user in the shared folder"},
        {"plain/new.crd", "../made.txt", true, "made.txt, which does not exist: it is not followed"},
        {"sticky/own.crd", "../own.txt", false, nullptr},
        {"theirs/r.crd", "../theirs.txt", true, nullptr},
        {"plain/r.crd", "../plain.txt", true, nullptr},
    };
    write_file(tmp.file("theirs.txt"), "x");
    write_file(tmp.file("plain.txt"), "x");
    for (const row& r : rows) {
        SCOPED_TRACE(r.link);
        std::filesystem::create_symlink(r.target, tmp.file(r.link));
        if (r.theirs) {
            ASSERT_EQ(lchown(tmp.file(r.link).c_str(), other, other), 0);
        }
        std::string problem;
        const bool checked = file_can_be_created(tmp.file(r.link), "the report", problem);
        const bool saved = file_save("report", tmp.file(r.link), "the report", problem);
        EXPECT_EQ(checked, r.says == nullptr);
        EXPECT_EQ(saved, r.says == nullptr);
        if (r.says) {
            EXPECT_EQ(problem.rfind("the report " + tmp.file(r.link) + " is a symbolic link", 0), 0u);
            EXPECT_NE(problem.find(r.says), std::string::npos) << problem;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(tmp.file(r.link)));
    }
    EXPECT_EQ(read_file(tmp.file("victim.txt")), "notes");
    EXPECT_FALSE(tmp.has("made.txt"));
    EXPECT_EQ(read_file(tmp.file("own.txt")), "report");
    EXPECT_EQ(read_file(tmp.file("plain.txt")), "report");
    EXPECT_EQ(read_file(tmp.file("theirs.txt")), "report");
    std::string problem;
    EXPECT_FALSE(output_save("table", tmp.file("sticky/r.crd"), "the table", problem));
    EXPECT_EQ(read_file(tmp.file("victim.txt")), "notes");
}

// A file the user made read-only is not replaced (the rename would do it
// regardless of the file's mode): refused when it is checked and when it is
// saved, for every user.
TEST(file_save, read_only_files_are_refused)
{
    temp_folder tmp;
    write_file(tmp.file("r.rpt"), "earlier");
    std::filesystem::permissions(tmp.file("r.rpt"), std::filesystem::perms(0444));
    std::string problem;
    EXPECT_FALSE(file_can_be_created(tmp.file("r.rpt"), "the report", problem));
    EXPECT_EQ(problem, "the report " + tmp.file("r.rpt") + " exists and is read-only");
    EXPECT_FALSE(file_save("new", tmp.file("r.rpt"), "the report", problem));
    EXPECT_EQ(problem, "the report " + tmp.file("r.rpt") + " exists and is read-only");
    EXPECT_EQ(read_file(tmp.file("r.rpt")), "earlier");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"r.rpt"});
    std::filesystem::permissions(tmp.file("r.rpt"), std::filesystem::perms(0644));
    EXPECT_TRUE(file_save("new", tmp.file("r.rpt"), "the report", problem)) << problem;
}

// Two names of one output, spelled differently, are one place whether the
// file exists or not; a dangling link is the file it would make.
TEST(file_save, one_place_however_spelled)
{
    temp_folder tmp;
    std::filesystem::create_directory(tmp.file("a"));
    std::filesystem::create_symlink("../b.crd", tmp.file("a/to_b.crd"));
    std::filesystem::create_symlink(tmp.file("a"), tmp.file("link_to_a"));
    write_file(tmp.file("c.crd"), "c");
    std::filesystem::create_hard_link(tmp.file("c.crd"), tmp.file("hard.crd"));
    struct row { const char* a; const char* b; bool same; } rows[] = {
        {"b.crd", "./b.crd", true},              // no file yet, another spelling
        {"a/../b.crd", "b.crd", true},
        {"a/to_b.crd", "b.crd", true},           // a dangling link to the other name
        {"link_to_a/x.crd", "a/x.crd", true},    // a linked folder
        {"hard.crd", "c.crd", true},             // hard links of one file
        {"b.crd", "a/b.crd", false},
        {"b.crd", "B.crd", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(same_place(tmp.file(r.a), tmp.file(r.b)), r.same) << r.a << " / " << r.b;
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(tmp.file("."));
    EXPECT_TRUE(same_place("b.crd", "./b.crd"));
    EXPECT_TRUE(same_place("b.crd", tmp.file("b.crd")));
    std::filesystem::current_path(here);
}
