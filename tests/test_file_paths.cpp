/*
 * Checks how the path functions fill a fixed-size field: the folder of a file, the path of a new
 * unnamed list, and the default folder from HOME. Each case writes into a fresh Target, so no
 * result carries over from the one before. The limit is 255 bytes, tested on both sides.
 */
#include "data/FilePaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stored beforehand, so that a refused call can be seen to have left the field alone.
constexpr char kUntouched[] = "untouched";

struct Target {
    PathField field;
    Target() { paths::Store(field, kUntouched); }
    // Views the field itself, so it must not outlive the Target.
    std::string_view Text() const { return paths::View(field); }
};

} // namespace

TEST(FilePaths, WorkingFolderIsThePathUpToItsLastSlash) {
    struct Case {
        const char* file;
        const char* folder;
    } cases[] = {
        {"/a/b.qsd", "/a"}, {"/b.qsd", "/"}, // a file in the root keeps the root as its folder
        {"b.qsd", "b.qsd"}, {"/home/u/lists/x.QSD", "/home/u/lists"},
        {"/", "/"},         {"/a/", "/a"},
    };
    for (const Case& c : cases) {
        Target t;
        EXPECT_TRUE(paths::DeriveWorkPath(c.file, t.field)) << c.file;
        EXPECT_EQ(t.Text(), c.folder) << c.file;
    }
}

TEST(FilePaths, NonamePathJoinsWithOneSlash) {
    struct Case {
        const char* folder;
        const char* path;
    } cases[] = {
        {"/home/u", "/home/u/noname.QSD"},
        {"/home/u/", "/home/u/noname.QSD"},
        {"/", "/noname.QSD"},
        {"", "/noname.QSD"},
    };
    for (const Case& c : cases) {
        Target t;
        EXPECT_TRUE(paths::MakeNonamePath(c.folder, t.field)) << c.folder;
        EXPECT_EQ(t.Text(), c.path) << c.folder;
    }
}

TEST(FilePaths, PathsThatDoNotFitAreRefusedNotCut) {
    const std::string folder250 = "/" + std::string(249, 'd');
    const std::string longest = folder250 + "/a.qs"; // 255 bytes fit
    Target t;
    EXPECT_TRUE(paths::DeriveWorkPath(longest, t.field));
    EXPECT_EQ(t.Text(), folder250);

    Target tooLong;
    // At 256 bytes the file path is refused, though its folder would take only 250.
    EXPECT_FALSE(paths::DeriveWorkPath(longest + "x", tooLong.field));
    EXPECT_EQ(tooLong.Text(), kUntouched);

    const std::string folder = "/" + std::string(243, 'd'); // + "/noname.QSD" = 255
    Target fits;
    EXPECT_TRUE(paths::MakeNonamePath(folder, fits.field));
    EXPECT_EQ(fits.Text().size(), 255u);
    Target over;
    // 245 bytes of folder and the 11 of "/noname.QSD" make 256, one too many.
    EXPECT_FALSE(paths::MakeNonamePath(folder + "d", over.field));
    EXPECT_EQ(over.Text(), kUntouched);
}

// The home folder when it fits a path field, the root when it does not.
TEST(FilePaths, DefaultWorkingFolderIsTheHomeFolderIfItFits) {
    // HOME belongs to the whole process, so it is put back after the loop for later tests.
    const QByteArray home = qgetenv("HOME");
    const std::string fits = "/" + std::string(254, 'h');
    const struct {
        std::string home;
        std::string folder;
    } cases[] = {{"/home/u", "/home/u"}, {fits, fits}, {fits + "h", "/"}};
    for (const auto& c : cases) {
        qputenv("HOME", QByteArray::fromStdString(c.home));
        Target t;
        paths::DefaultWorkPath(t.field);
        EXPECT_EQ(t.Text(), c.folder) << c.home;
    }
    qputenv("HOME", home);
}
