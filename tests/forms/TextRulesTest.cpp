#include "forms/Forms.h"

#include <gtest/gtest.h>

struct TextCase {
    const char* input;
    const char* expected;
};

class ExceptionText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExceptionText, FullStopOnlyAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(ExceptionDisplayText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Endings, ExceptionText,
    ::testing::Values(TextCase{"Cannot create file 1.bmp", "Cannot create file 1.bmp."},
        TextCase{"ends in digit 7", "ends in digit 7."}, TextCase{"already.", "already."}, TextCase{"loud!", "loud!"},
        TextCase{"comma,", "comma,"}, TextCase{"dash-", "dash-"}, TextCase{"(paren)", "(paren)"},
        TextCase{"blank ", "blank "}, TextCase{"", ""}, TextCase{"ошибка", "ошибка."}, TextCase{"slash/", "slash/."}));

class TitleRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(TitleRule, FileNameWithoutFolderAndExtensionRestInLowerCase)
{
    EXPECT_EQ(TitleFromFileName(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, TitleRule,
    ::testing::Values(TextCase{"/usr/bin/mazemap", "mazemap"}, TextCase{"mazemap", "mazemap"},
        TextCase{"/opt/MazeMap", "Mazemap"}, TextCase{"C:\\Maps\\PROJECT1.EXE", "Project1"},
        TextCase{"/x/maze.map.bin", "maze"}, TextCase{"/x/.hidden", ""}, TextCase{"./КАРТА", "Карта"}));
