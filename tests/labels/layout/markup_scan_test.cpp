// The scan that counts attributes before an XML reader sees them: it must
// count every attribute a reader would find (a quoted '>' does not end a
// tag, a declaration's quoted ']>' does not end it) and none it would not
// (comments, CDATA, processing instructions), or a document slips past the
// bound or a good one is refused.
#include "labels/layout/markup_scan.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

struct ScanCase {
  const char* name;
  QByteArray xml;
  const char* problem;  // a part of it; empty when none is found
  const char* element;
  qint64 line;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class MarkupScanTest : public testing::TestWithParam<ScanCase> {};

// Two attributes an element at most.
TEST_P(MarkupScanTest, CountsTheAttributesAReaderWouldRead) {
  const ScanCase& c = GetParam();
  const MarkupProblem found = scanMarkup(c.xml, 2);
  EXPECT_EQ(found.problem.isEmpty(), QByteArray(c.problem).isEmpty()) << found.problem.toStdString();
  EXPECT_TRUE(found.problem.contains(QLatin1String(c.problem))) << found.problem.toStdString();
  if (found.found()) {
    EXPECT_EQ(found.element, QLatin1String(c.element));
    EXPECT_EQ(found.line, c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, MarkupScanTest,
    testing::Values(
        ScanCase{"TwoAttributes", "<?xml version=\"1.0\"?>\n<r a='1' b=\"2\"><s a='=' b='=='/></r>", "", "", 0},
        ScanCase{"ThreeAttributes", "<r>\n<s\na='1' b='2' c='3'/></r>", "at most 2 attributes", "s", 2},
        ScanCase{"AQuotedGreaterThanDoesNotEndTheTag", "<r a='>' b=\">\" c='1'/>", "at most 2 attributes", "r", 1},
        ScanCase{"CommentsCdataAndInstructionsHoldNoAttributes",
                 "<r><!-- <x a='1' b='1' c='1'> --><![CDATA[<x a=1 b=1 c=1>]]><?p a=1 b=1 c=1?></r>", "", "", 0},
        ScanCase{"ADeclarationsQuotedBracketDoesNotEndIt",
                 "<!DOCTYPE r [<!ENTITY e \"]>\"><!-- ]> -->]>\n<r a='1' b='1' c='1'/>", "at most 2 attributes", "r",
                 2},
        ScanCase{"AttributeListDeclarations", "<!DOCTYPE r [<!ATTLIST r a CDATA 'x'>]><r/>", "<!ATTLIST>", "!DOCTYPE",
                 1},
        ScanCase{"AnUnclosedDeclaration", "<!DOCTYPE r [<!ENTITY e 'x'>\n<r a='1' b='1' c='1'/>", "does not close",
                 "!DOCTYPE", 1},
        ScanCase{"Utf16", QByteArray("\xff\xfe<\0r\0/\0>\0", 10), "UTF-16", "", 1},
        ScanCase{"ANulByte", QByteArray("<r>\0</r>", 8), "NUL byte", "", 1},
        ScanCase{"AnotherDeclaredEncoding", "<?xml version='1.0' encoding='UTF-7'?><r/>", "\"utf-7\" is not supported",
                 "", 1},
        ScanCase{"Latin1IsUtf8sSubsetForTheScan", "\xef\xbb\xbf<?xml version='1.0' encoding=\"ISO-8859-1\"?><r/>", "",
                 "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace guias
