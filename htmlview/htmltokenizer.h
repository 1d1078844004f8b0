#pragma once
// The HTML tokenizer: cuts the bytes of a document (single-byte text in the
// document's code page) into tags with attributes, decoded character entities,
// runs of text and single control characters. Every character it hands on carries
// the byte position it came from. It never rejects input; the only error is an
// unterminated comment or declaration at the end.
#include "htmlview/htmlsupport.h"
#include "htmlview/htmlsymbols.h"
#include "platform/runtime/exception.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

class QObject;

class EParseError : public Exception
{
public:
    using Exception::Exception;
};

// An include comment <!--#command name="value" ...-->: the handler gets the
// command and the attributes as lines Name="Value" and may hand back bytes that
// are read in place of the comment.
using TIncludeType = std::function<void(QObject *Sender, const QString &Command, QStringList Params, QByteArray &Buffer)>;

class THtmlTokenizer
{
public:
    // The input ends at the end of Data; a 0x1A byte ends it only as the last byte.
    explicit THtmlTokenizer(const QByteArray &Data);

    // Reads the next character into Ch and UpCh; comments and declarations are
    // skipped on the way (EParseError when one runs to the end of the input).
    void ReadChar()
    {
        // The common case: a plain byte of the main buffer.
        if (!m_inInclude && m_pos < m_end) {
            const uchar b = uchar(m_bytes[m_pos]);
            if (b >= 32 && b != '<') {
                ++m_pos;
                ++Position;
                AtEof = false;
                m_lastEnd = leNone;
                Ch = char(b);
                UpCh = b >= 'a' && b <= 'z' ? char(b - 32) : Ch;
                return;
            }
        }
        ReadCharSlow();
    }
    void SkipSpaces();
    void ReadToken();

    static constexpr char EofChar = 26;
    static constexpr char EolChar = 13;

    char Ch = 0;
    char UpCh = 0;
    bool AtEof = false;             // Ch is the end of input
    int Position = -1;              // byte position of Ch in the main buffer
    Symb Sy = NoSy;                 // the current symbol
    TokenObj LCToken;               // the current token's text and positions
    TAttributeList Attributes;      // the last attribute-taking tag's attributes
    int TagPos = 0;                 // position of the last tag's "<"
    int HeadingLevel = 0;           // level of the last H tag or its end tag

    bool InScript = false;          // comments are content
    bool InPre = false;             // text kept as it stands
    bool NoBreak = false;           // spaces become the no-break marker 5
    bool SuppressParaSpace = false; // cleared when content arrives

    TIncludeType OnInclude;
    QObject *Sender = nullptr;

private:
    enum LineEnd { leNone, leCR, leLF };
    void ReadCharSlow();
    int RawByte();     // next byte of the active input, -1 at the end
    int PeekRaw() const;
    int PeekRaw2() const;
    void ReadRawChar();
    void SkipComment(bool comment);
    void RunInclude();
    void ReadTag();
    void ReadAttribute(bool keep);
    bool ReadEntity(TokenObj &into);
    void ReadQuoted(char quote, QByteArray &text);

    QByteArray m_data;
    const char *m_bytes;  // m_data's bytes, read without detaching
    qsizetype m_pos = 0;  // next byte of the main buffer
    qsizetype m_end = 0;
    QByteArray m_include; // the active include buffer, if any
    qsizetype m_incPos = 0;
    bool m_inInclude = false;
    LineEnd m_lastEnd = leNone;
};
