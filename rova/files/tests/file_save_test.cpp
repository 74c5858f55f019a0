// Saving in two steps: a prepared file changes nothing until it is committed,
// and a discarded one leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "file_save.h"
#include "test_files.h"

TEST(file_save, prepared_files_change_nothing_until_committed)
{
    // One target exists beforehand and the other does not, so the test covers both replacing a
    // file and creating one.
    temp_folder tmp;
    write_file(tmp.file("a.dat"), "earlier a");
    pending_file a, b;
    std::string problem;
    ASSERT_TRUE(file_prepare("new a", tmp.file("a.dat"), "the data file", a, problem)) << problem;
    ASSERT_TRUE(file_prepare("new b", tmp.file("b.crd"), "the form file", b, problem)) << problem;
    EXPECT_EQ(read_file(tmp.file("a.dat")), "earlier a");
    EXPECT_FALSE(tmp.has("b.crd"));

    // Discarding b before committing a lets the final folder listing prove two things: b left no
    // file, and the commit of a left only a.dat.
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
    // /dev/null exists but is a device, so it passes a test for folders and needs the plain-file
    // test.
    EXPECT_FALSE(file_save("x", "/dev/null", "the data file", problem));
    EXPECT_EQ(problem, "the data file /dev/null exists and is not a plain file");
    // Only the folder made above remains, so the refused calls created nothing beside it.
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"sub"});
}
