// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_file.h"

#include "platform/file_io.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tamsel::notes::NotesFile;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

// Checks loading and saving of the notes on real files in a test documents folder: which bytes
// come back, which line breaks are written, and what becomes of a file that cannot be read as
// text. The tests write raw bytes, call load and save on a NotesFile, then compare the bytes on
// disk and the captured log. Load comes before save on the same object wherever line breaks
// matter, because save follows the breaks that object last saw. This helper finds what was set
// aside, so that a test can count it.
std::vector<fs::path> keptAsideFiles(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("tamselnotes.txt.unreadable-"))
            found.push_back(entry.path());
    return found;
}

class NotesFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is taken from the environment just reset, so the reset has to come first.
        auto& env = tamsel::testing::resetEnvironment();
        notesPath = env.documents / "tamselnotes.txt";
    }
    bool logged(const std::string& line) const { return log.contains(line); }

    fs::path notesPath;
    // Built with the fixture, before SetUp runs, so it may already hold lines by the time a test
    // acts. A test that needs to know which call logged something clears it first.
    tamsel::testing::LogCapture log;
};

TEST_F(NotesFileTest, LivesInTheDocumentsFolder)
{
    // ASSERT stops the test here, so the next line does not dereference an empty result.
    ASSERT_TRUE(tamsel::notes::defaultNotesFile());
    EXPECT_EQ(*tamsel::notes::defaultNotesFile(), notesPath);
}

TEST_F(NotesFileTest, MissingFileLoadsEmptyWithErrorAndFirstSaveCreatesIt)
{
    NotesFile file(notesPath);
    NotesFile::LoadResult loaded = file.load();
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.text.empty());
    EXPECT_TRUE(loaded.warning.empty()) << "a first start is not worth a warning";
    EXPECT_TRUE(logged("Error"));
    // Loading must not create the file as a side effect; the first save does that.
    EXPECT_FALSE(fs::exists(notesPath));

    ASSERT_TRUE(file.save("first note"));
    EXPECT_EQ(readBytes(notesPath), "first note");
    EXPECT_TRUE(logged("Write File"));
}

TEST_F(NotesFileTest, SaveCreatesAMissingDocumentsFolder)
{
    // Removes the whole folder, so save has to make it again before it can write.
    fs::remove_all(notesPath.parent_path());
    NotesFile file(notesPath);
    ASSERT_TRUE(file.save("kept"));
    EXPECT_EQ(readBytes(notesPath), "kept");
}

// A file as found, what the pad hands back at the next save (its lines joined by line feeds) and
// the bytes that must then be on disk.
struct LineBreakCase
{
    const char* name;
    std::string file;
    std::string padText;
    std::string saved;
    // GoogleTest finds this through the argument's type and prints the case name in failure
    // messages, not the raw bytes of the struct.
    friend void PrintTo(const LineBreakCase& c, std::ostream* out) { *out << c.name; }
};

class NotesLineBreakTest : public NotesFileTest, public ::testing::WithParamInterface<LineBreakCase>
{
};

TEST_P(NotesLineBreakTest, EachLineKeepsTheBreakItHadInTheFile)
{
    writeBytes(notesPath, GetParam().file);
    NotesFile file(notesPath);
    // The load is needed even though its text is not looked at: it is where the object learns the
    // break of each line.
    ASSERT_TRUE(file.load().ok);
    ASSERT_TRUE(file.save(GetParam().padText));
    EXPECT_EQ(readBytes(notesPath), GetParam().saved);
}

// In "LineInsertedTakesTheUsualBreak" the file has two CRLF, one LF and one CR, so "new" gets CRLF
// while b keeps its LF and d its CR. A last line without a break gets the usual one when a line
// follows it: "e" becomes "e\r\nf". When no line text matches, position decides: "unix" and
// "mixed" become "a" and "b" and hand over LF and CRLF in that order. In the case with empty
// lines, a CR followed by CRLF counts as two breaks, not one.
INSTANTIATE_TEST_SUITE_P(
    Edits, NotesLineBreakTest,
    ::testing::Values(
        LineBreakCase{"Unedited", "a\r\nb\nc\r\nd\re", "a\nb\nc\nd\ne", "a\r\nb\nc\r\nd\re"},
        LineBreakCase{"UneditedWithEmptyLines", "\r\n\n\r\r\nx\r", "\n\n\n\nx\n", "\r\n\n\r\r\nx\r"},
        LineBreakCase{"LineEditedInPlace", "a\r\nb\nc\r\n", "a\nB!\nc\n", "a\r\nB!\nc\r\n"},
        LineBreakCase{"LineInsertedTakesTheUsualBreak", "a\r\nb\nc\r\nd\re", "a\nb\nnew\nc\nd\ne",
                      "a\r\nb\nnew\r\nc\r\nd\re"},
        LineBreakCase{"LineAddedAfterTheLast", "a\r\nb\nc\r\nd\re", "a\nb\nc\nd\ne\nf", "a\r\nb\nc\r\nd\re\r\nf"},
        LineBreakCase{"LineRemoved", "a\r\nb\nc\rd", "a\nc\nd", "a\r\nc\rd"},
        LineBreakCase{"OldMacFile", "one\rtwo\r", "one\ntwo\nthree\n", "one\rtwo\rthree\r"},
        // The pad may hand back a carriage return it kept; it is written as it is.
        LineBreakCase{"WindowsFileWithAKeptBreak", "one\r\ntwo\r\n", "one\ntwo\r\nthree\n", "one\r\ntwo\r\nthree\r\n"},
        LineBreakCase{"BothLinesReplacedInPlace", "unix\nmixed\r\n", "a\nb\n", "a\nb\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotesFileTest, LaterSavesFollowTheBreaksOfTheLastSave)
{
    writeBytes(notesPath, "a\rb\nc");
    NotesFile file(notesPath);
    ASSERT_TRUE(file.load().ok);
    // Dropping "b" takes its LF along, so the CR after "a" is the one break left in the file.
    ASSERT_TRUE(file.save("a\nc"));
    ASSERT_EQ(readBytes(notesPath), "a\rc");
    // Compared with the file as first loaded, "c" would take the break "b" had there.
    ASSERT_TRUE(file.save("a\nc\nz"));
    // "c" had no break in the saved file and takes the usual one, which is now CR. This fails if
    // save does not renew what it remembers.
    EXPECT_EQ(readBytes(notesPath), "a\rc\rz");
}

struct TextCase
{
    const char* name;
    std::string bytes;
};
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class NotesRoundTripTest : public NotesFileTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(NotesRoundTripTest, TextSurvivesSaveAndLoadByteForByte)
{
    const std::string text = GetParam().bytes;
    // Saving and loading use separate objects, so the text can come back through the disk alone.
    // No load comes before this save, and mixed breaks are then written as given.
    ASSERT_TRUE(NotesFile(notesPath).save(text));
    EXPECT_EQ(readBytes(notesPath), text);
    EXPECT_EQ(fs::file_size(notesPath), text.size());

    NotesFile::LoadResult loaded = NotesFile(notesPath).load();
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.text, text);
}

// The NUL case passes its length, 10, because a string built from the bare literal would end after
// "nul". The empty case shows that a file of zero bytes loads as ok, unlike a missing one.
INSTANTIATE_TEST_SUITE_P(Texts, NotesRoundTripTest,
                         ::testing::Values(TextCase{"Empty", ""},
                                           TextCase{"Accents", "Crème brûlée, Ærøskøbing, naïve"},
                                           TextCase{"Emoji", "Ship 🚀 today 👩‍👩‍👧 and 🇳🇴"},
                                           TextCase{"MixedLineBreaks", "line one\r\nline two\rthree\n"},
                                           TextCase{"NulByte", std::string("nul\0inside", 10)},
                                           TextCase{"NoFinalNewline", "no final newline"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotesFileTest, LeadingByteOrderMarkIsNotPartOfTheText)
{
    // The literal can run on after \xBF because "h" is not a hex digit and ends the escape.
    writeBytes(notesPath, "\xEF\xBB\xBFhello");
    NotesFile::LoadResult loaded = NotesFile(notesPath).load();
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.text, "hello");
}

class UnreadableNotesTest : public NotesFileTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(UnreadableNotesTest, FileIsKeptAsideByteForByteBeforeTheFirstSave)
{
    const std::string bytes = GetParam().bytes;
    writeBytes(notesPath, bytes);

    NotesFile file(notesPath);
    NotesFile::LoadResult loaded = file.load();
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.text.empty());
    EXPECT_TRUE(logged("Error"));
    // Has to be an ASSERT, as the lines below dereference the path.
    ASSERT_TRUE(loaded.keptAside);
    EXPECT_EQ(loaded.keptAside->parent_path(), notesPath.parent_path());
    EXPECT_EQ(readBytes(*loaded.keptAside), bytes);
    EXPECT_NE(loaded.warning.find(loaded.keptAside->string()), std::string::npos)
        << "the user is told where the file went: " << loaded.warning;

    // The pad's save (empty or not) never reaches the kept bytes.
    ASSERT_TRUE(file.save(""));
    ASSERT_TRUE(file.save("new notes"));
    EXPECT_EQ(readBytes(notesPath), "new notes");
    EXPECT_EQ(readBytes(*loaded.keptAside), bytes);
    // Two saves followed the one failed load, and neither may set another file aside.
    EXPECT_EQ(keptAsideFiles(notesPath.parent_path()).size(), 1u);
}

// The Latin-1 literal is split because the "e" after \xE9 would be read as part of the escape. The
// UTF-16 case gives its length, 6, to keep the zero bytes. \xE2 opens a three-byte sequence of
// which two bytes are there, and \xED\xA0\x80 would encode U+D800, which UTF-8 does not allow.
INSTANTIATE_TEST_SUITE_P(Encodings, UnreadableNotesTest,
                         ::testing::Values(TextCase{"Latin1", "Cr\xE8me br\xFBl\xE9"
                                                              "e\n"},
                                           TextCase{"Utf16WithBom", std::string("\xFF\xFEh\0i\0", 6)},
                                           TextCase{"TruncatedSequence", "ok so far \xE2\x82"},
                                           TextCase{"EncodedSurrogate", "\xED\xA0\x80"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotesFileTest, AFolderInThePlaceOfTheFileIsMovedAsideWhole)
{
    // Makes the notes path itself a folder, with a file in it to show that the contents move
    // along.
    fs::create_directories(notesPath);
    writeBytes(notesPath / "inside.txt", "keep me");

    NotesFile file(notesPath);
    NotesFile::LoadResult loaded = file.load();
    EXPECT_FALSE(loaded.ok);
    ASSERT_TRUE(loaded.keptAside);
    EXPECT_EQ(readBytes(*loaded.keptAside / "inside.txt"), "keep me");
    ASSERT_TRUE(file.save("notes"));
    EXPECT_EQ(readBytes(notesPath), "notes");
}

TEST_F(NotesFileTest, FailedWriteKeepsThePreviousFileWholeAndTheNextSaveSucceeds)
{
    // Old and new content differ in letter and length, so a partly written or mixed file could not
    // pass the comparison.
    const std::string previous(4096, 'p');
    writeBytes(notesPath, previous);
    NotesFile file(notesPath);
    ASSERT_TRUE(file.load().ok);

    // Drops what was logged so far, so the "Error" found below comes from the failed save.
    log.clear();
    tamsel::platform::testing::failNextAtomicWrites(1);
    EXPECT_FALSE(file.save(std::string(8192, 'n')));
    EXPECT_TRUE(logged("Error"));
    EXPECT_EQ(readBytes(notesPath), previous);

    // The same object is used again: a failed save must not leave it unable to write.
    EXPECT_TRUE(file.save("after the disk was freed"));
    EXPECT_EQ(readBytes(notesPath), "after the disk was freed");
}

TEST_F(NotesFileTest, NoDocumentsFolderMeansNoReadingAndNoSaving)
{
    NotesFile file(std::nullopt);
    EXPECT_FALSE(file.load().ok);
    // Without a path nothing was tried, so nothing is logged, whereas a missing file does log an
    // error.
    EXPECT_FALSE(logged("Error"));
    EXPECT_FALSE(file.save("lost"));
    EXPECT_FALSE(fs::exists(notesPath));
}

} // namespace
