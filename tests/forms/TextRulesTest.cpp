/*
 * Checks two text rules of the forms code, each through a table of inputs and expected results.
 * One rule decides whether an exception's message gets a closing full stop, the other turns a
 * program's path into a title. Both suites share one case type, whose name field becomes the last
 * part of the test's name.
 */
#include "forms/Forms.h"

#include <gtest/gtest.h>
#include <string>

struct TextCase {
    const char* name;
    const char* input;
    const char* expected;
};

class ExceptionText : public ::testing::TestWithParam<TextCase> {};

// In character order the comma and dash come just before the full stop and the slash just after
// it, so "dash-" stays as it is while "slash/" becomes "slash/.".
TEST_P(ExceptionText, FullStopOnlyAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(ExceptionDisplayText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Endings, ExceptionText,
    ::testing::Values(TextCase{"Letter", "Cannot create file 1.bmp", "Cannot create file 1.bmp."},
        TextCase{"Digit", "ends in digit 7", "ends in digit 7."}, TextCase{"FullStop", "already.", "already."},
        TextCase{"Exclamation", "loud!", "loud!"}, TextCase{"Comma", "comma,", "comma,"},
        TextCase{"Dash", "dash-", "dash-"}, TextCase{"Paren", "(paren)", "(paren)"},
        TextCase{"Blank", "blank ", "blank "}, TextCase{"Empty", "", ""}, TextCase{"Cyrillic", "ошибка", "ошибка."},
        TextCase{"Slash", "slash/", "slash/."}),
    [](const auto& info) { return std::string(info.param.name); });

class TitleRule : public ::testing::TestWithParam<TextCase> {};

// The name is cut at its first dot, so "maze.map.bin" gives "maze" and ".hidden" gives nothing.
TEST_P(TitleRule, FileNameWithoutFolderAndExtensionRestInLowerCase)
{
    EXPECT_EQ(TitleFromFileName(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, TitleRule,
    ::testing::Values(TextCase{"Path", "/usr/bin/mazemap", "mazemap"}, TextCase{"Bare", "mazemap", "mazemap"},
        TextCase{"MixedCase", "/opt/MazeMap", "Mazemap"}, TextCase{"Windows", "C:\\Maps\\PROJECT1.EXE", "Project1"},
        TextCase{"TwoDots", "/x/maze.map.bin", "maze"}, TextCase{"DotFirst", "/x/.hidden", ""},
        TextCase{"Cyrillic", "./КАРТА", "Карта"}),
    [](const auto& info) { return std::string(info.param.name); });
