// Our RTF paragraphs in Qt's rich-text document and back: what the editor
// shows of a text is what it writes again.
#include "documents/dialogs/views/rtfqtdoc.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(RtfQtDocument, TextFormatsAndParagraphsSurviveTheEditorsDocument)
{
    TRtfDocument doc;
    TRtfCharFormat plain;
    plain.FontName = QStringLiteral("Arial");
    TRtfCharFormat red = plain;
    red.FontName = QStringLiteral("Times New Roman");
    red.HalfPoints = 36;
    red.Bold = red.Italic = red.Underline = true;
    red.HasColor = true;
    red.Color = 0xC00000;
    doc.Paragraphs = {
        {{TRtfAlignment::Left, 0, 0, 0, false}, {{QStringLiteral("Herr Müller "), plain}, {QStringLiteral("rot"), red}}},
        {{TRtfAlignment::Center, 0, 0, 0, false}, {{QStringLiteral("Mitte"), plain}}},
        {{TRtfAlignment::Right, 0, 600, 0, false}, {{QStringLiteral("Rechts\tTab"), plain}}},
        {{TRtfAlignment::Justify, 1200, 0, -300, false},
         {{QStringLiteral("Block") + QChar(0x2028) + QStringLiteral("satz"), plain}}},
        {{TRtfAlignment::Left, 720, 0, -360, true}, {{QStringLiteral("Punkt 1"), plain}}},
        {{TRtfAlignment::Left, 720, 0, -360, true}, {{QStringLiteral("Punkt 2"), plain}}},
        {{TRtfAlignment::Left, 0, 0, 0, false}, {}},
        {{TRtfAlignment::Left, 0, 0, 0, true}, {{QStringLiteral("neue Liste"), plain}}},
    };
    QTextDocument qt;
    qt.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    RtfToTextDocument(doc, qt);
    EXPECT_EQ(qt.blockCount(), 8);
    EXPECT_EQ(qt.begin().next().next().next().next().textList(), qt.begin().next().next().next().next().next().textList());
    const TRtfDocument back = TextDocumentToRtf(qt);
    ASSERT_EQ(back.Paragraphs.size(), doc.Paragraphs.size());
    for (qsizetype i = 0; i < doc.Paragraphs.size(); ++i) {
        EXPECT_EQ(back.Paragraphs[i].Format, doc.Paragraphs[i].Format) << i;
        EXPECT_EQ(back.Paragraphs[i].Runs, doc.Paragraphs[i].Runs) << i;
    }
    // And through RTF once more.
    const TRtfDocument again = ReadRtf(WriteRtf(back));
    ASSERT_EQ(again.Paragraphs.size(), doc.Paragraphs.size());
    for (qsizetype i = 0; i < doc.Paragraphs.size(); ++i) {
        EXPECT_EQ(again.Paragraphs[i].Format, doc.Paragraphs[i].Format) << i;
        EXPECT_EQ(again.Paragraphs[i].Runs, doc.Paragraphs[i].Runs) << i << " " << again.Paragraphs[i].Text().toStdString();
    }
}

TEST(RtfQtDocument, AnEmptyDocumentHasNoParagraphs)
{
    QTextDocument qt;
    RtfToTextDocument(TRtfDocument(), qt);
    EXPECT_TRUE(TextDocumentToRtf(qt).Paragraphs.isEmpty());
    EXPECT_EQ(RtfToPlainText(WriteRtf(TextDocumentToRtf(qt))), QString());
}
