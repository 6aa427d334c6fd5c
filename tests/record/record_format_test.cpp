// Which names a record's name format tells as a record's: exactly what the
// format writes, so that nothing else in the record folder is ever removed.
#include <gtest/gtest.h>

#include <string>

#include "platform/record_format.h"

namespace velk {
namespace {

// Each row is run twice, as narrow and as wide text, and both must get the answer in `told`.
struct Name {
    const char* name;
    const char* text;
    bool told;
};

class RecordNameFormTest : public ::testing::TestWithParam<Name> {};

TEST_P(RecordNameFormTest, OnlyWhatTheFormatWritesIsARecordsName) {
    // Blanks and the # stand in the format's fixed text, so the rows can put a blank, a sign or
    // another case right beside a number.
    const char* format = "Run %04u-%02u-%02u #%u.log";
    EXPECT_EQ(hasForm(GetParam().text, format), GetParam().told) << GetParam().text;
    // Widening char by char keeps the text only while the rows hold plain ASCII. The format stays
    // narrow for both calls.
    const std::wstring wide(GetParam().text, GetParam().text + std::char_traits<char>::length(GetParam().text));
    EXPECT_EQ(hasForm(wide.c_str(), format), GetParam().told) << GetParam().text;
}

// The last number runs from 1 and has no leading zero, so #0 and #01 are refused. Nine digits are
// its limit: 999999999 is told, 1000000000 is not.
INSTANTIATE_TEST_SUITE_P(
    Names, RecordNameFormTest,
    ::testing::Values(
        Name{"First", "Run 2024-05-01 #1.log", true}, Name{"Tenth", "Run 2024-05-01 #10.log", true},
        Name{"NineDigits", "Run 2024-05-01 #999999999.log", true},
        Name{"TenDigits", "Run 2024-05-01 #1000000000.log", false},
        Name{"LeadingZero", "Run 2024-05-01 #01.log", false}, Name{"NumberZero", "Run 2024-05-01 #0.log", false},
        Name{"NoNumber", "Run 2024-05-01 #.log", false}, Name{"LetterInNumber", "Run 2024-05-01 #1a.log", false},
        Name{"ShortYear", "Run 224-05-01 #1.log", false}, Name{"ShortMonth", "Run 2024-5-01 #1.log", false},
        Name{"LetterInDay", "Run 2024-05-0x #1.log", false}, Name{"LongerEnd", "Run 2024-05-01 #1.log.old", false},
        Name{"ShorterEnd", "Run 2024-05-01 #1.lo", false}, Name{"OtherCase", "run 2024-05-01 #1.log", false},
        Name{"Empty", "", false}, Name{"LeadOnly", "Run ", false},
        Name{"BlankForSign", "Run 2024-05-01 # 1.log", false}, Name{"SignedNumber", "Run 2024-05-01 #+1.log", false}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace velk
