#pragma once
// The HTML parser: turns the token stream of a document (or the lines of a plain
// text file) into the document model in a single forgiving pass. It never
// rejects a document; an unterminated comment at the end keeps what was built.
#include "htmlview/htmldocument.h"
#include "htmlview/htmltokenizer.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// A named anchor: the upper-cased name (without a leading "#") and the block
// that holds it.
struct TAnchor {
    QString Name;
    TSectionBase *Section;
};
using TAnchorList = std::vector<TAnchor>;

using TMetaType = std::function<void(QObject *Sender, const QString &HttpEq, const QString &Name, const QString &Content)>;
using TSoundType = std::function<void(QObject *Sender, const QString &Src, int Loop, bool Terminate)>;
// The script's text as UTF-8.
using TScriptEvent = std::function<void(QObject *Sender, const QString &Name, const QString &Language, const QByteArray &Script)>;

struct TParseEvents {
    TMetaType OnMeta;
    TSoundType OnSoundRequest;
    TIncludeType OnInclude;
    TScriptEvent OnScript;
    QObject *Sender = nullptr;
};

// What the parse found besides the blocks.
struct TParseResult {
    QString Title;
    QString Base;
    QString BaseTarget;
    int MarginWidth = -1;   // -1: not given
    int MarginHeight = -1;
};

// Tables nested deeper than this are read as if their tags were not there
// (each level walks the width ranges of all it holds, and recursion stays shallow).
constexpr int MaxTableNesting = 32;
// Lists nested deeper than this go on at the deepest level.
constexpr int MaxListNesting = 60;

// Charset: what the caller knows of the bytes (a mail part's charset), empty
// when nothing; the bytes are decoded as DetectCharset (htmlcharset.h) says.
TParseResult ParseHtmlBuffer(TSectionList &SectionList, TAnchorList &AnchorList, const QByteArray &Buffer,
                             const TParseEvents &Events = {}, const QString &Charset = QString());
TParseResult ParseHtmlFile(TSectionList &SectionList, TAnchorList &AnchorList, const QString &FileName,
                           const TParseEvents &Events = {}, const QString &Charset = QString());
TParseResult ParseTextFile(TSectionList &SectionList, TAnchorList &AnchorList, const QString &FileName,
                           const QString &Charset = QString());
TParseResult ParseTextBuffer(TSectionList &SectionList, TAnchorList &AnchorList, const QByteArray &Buffer,
                             const QString &Charset = QString());
