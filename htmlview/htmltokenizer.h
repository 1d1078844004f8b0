#pragma once
// The HTML tokenizer: cuts the text of a document (decoded from its charset, see
// htmlcharset.h) into tags with attributes, decoded character entities, runs of
// text and single control characters. Every character it hands on carries the
// position (UTF-16 index into the decoded text) it came from; for a Windows-1252
// page that is the byte position. Attribute values are kept as UTF-8. It never
// rejects input; the only error is an unterminated comment or declaration at the end.
#include "htmlview/htmlcharset.h"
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
// are read in place of the comment (in the document's charset unless they start
// with a byte order mark).
using TIncludeType = std::function<void(QObject *Sender, const QString &Command, QStringList Params, QByteArray &Buffer)>;

class THtmlTokenizer
{
public:
    // The input ends at the end of the text; a 0x1A character ends it only as
    // the last one. Bytes are decoded as they are read (CallerCharset and Html:
    // see DetectCharset).
    explicit THtmlTokenizer(const QByteArray &Data, const QString &CallerCharset = QString(), bool Html = true);
    explicit THtmlTokenizer(const char *Data) : THtmlTokenizer(QByteArray(Data)) {}
    explicit THtmlTokenizer(const QString &Text);

    // Reads the next character into Ch and UpCh; comments and declarations are
    // skipped on the way (EParseError when one runs to the end of the input).
    void ReadChar()
    {
        // The common case: a plain byte of the main buffer.
        if (!m_inInclude && m_pos < m_end) {
            const char16_t b = m_chars[m_pos];
            if (b >= 32 && b != '<') {
                ++m_pos;
                ++Position;
                AtEof = false;
                m_lastEnd = leNone;
                Ch = b;
                UpCh = b >= 'a' && b <= 'z' ? char16_t(b - 32) : b;
                return;
            }
        }
        ReadCharSlow();
    }
    void SkipSpaces();
    void ReadToken();

    static constexpr char16_t EofChar = 26;
    static constexpr char16_t EolChar = 13;

    char16_t Ch = 0;                // a UTF-16 unit: a character outside the BMP comes as two
    char16_t UpCh = 0;              // Ch with a-z upper-cased
    bool AtEof = false;             // Ch is the end of input
    int Position = -1;              // position of Ch in the main text
    THtmlCharset Charset;           // what the main text was decoded from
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
    int RawByte();     // next unit of the active input, -1 at the end
    int PeekRaw();
    int PeekRaw2();
    // Decodes the next piece of the bytes behind the units not read yet, when
    // fewer than Count are left.
    void NeedUnits(qsizetype Count)
    {
        if (m_end - m_pos < Count && m_bytePos < m_byteEnd)
            Refill();
    }
    void Refill();
    void ReadRawChar();
    void SkipComment(bool comment);
    void RunInclude();
    void ReadTag();
    void ReadAttribute(bool keep);
    bool ReadEntity(TokenObj &into);
    void ReadQuoted(char16_t quote, QString &text);

    QString m_text;
    const char16_t *m_chars; // m_text's units, read without detaching
    qsizetype m_pos = 0;     // next unit of the main text
    qsizetype m_end = 0;
    // UTF-8 and Windows-1252 bytes are decoded piece by piece into m_text (a
    // large page is never held twice): the bytes not decoded yet.
    QByteArray m_bytes;      // shared with the caller: read through const access only
    qsizetype m_bytePos = 0;
    qsizetype m_byteEnd = 0;
    bool m_utf8 = false;
    QString m_include;       // the active include text, if any
    qsizetype m_incPos = 0;
    bool m_inInclude = false;
    LineEnd m_lastEnd = leNone;
};
