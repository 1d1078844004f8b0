// PDF files that are hard on a viewer (hostilepdf.h).
#include "hostilepdf.h"

#include <QFile>
#include <vector>

bool writeHostilePdf(const QString &fileName, const THostilePdf &pdf)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out("%PDF-1.4\n");
    std::vector<qint64> offsets;   // of objects 1, 2, ...
    qint64 written = 0;
    bool ok = true;
    const auto flush = [&] {
        written += out.size();
        ok = ok && file.write(out) == out.size();
        out.clear();
    };
    const auto begin = [&] {
        offsets.push_back(written + out.size());
        return QByteArray::number(qint64(offsets.size())) + " 0 obj\n";
    };
    // 1: catalog, 2: page tree (with the media box the pages inherit),
    // 3: the content stream, 4...: the pages.
    out += begin() + "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    QByteArray kids;
    kids.reserve(qsizetype(pdf.pages) * 9);
    for (int i = 0; i < pdf.pages; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    out += begin() + "<< /Type /Pages /Count " + QByteArray::number(pdf.pages) + " /MediaBox [0 0 "
           + QByteArray::number(pdf.width, 'f', 1) + ' ' + QByteArray::number(pdf.height, 'f', 1) + "] /Kids [" + kids
           + "] >>\nendobj\n";
    QByteArray content("0.5 w\n");
    for (int i = 0; i < pdf.strokes; ++i) {
        const double y = pdf.height * (i + 0.5) / pdf.strokes;
        content += "10 " + QByteArray::number(y, 'f', 2) + " m " + QByteArray::number(pdf.width - 10, 'f', 1) + ' '
                   + QByteArray::number(pdf.height - y, 'f', 2) + " l S\n";
    }
    out += begin() + "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream\nendobj\n";
    flush();
    for (int i = 0; i < pdf.pages; ++i) {
        out += begin() + "<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>\nendobj\n";
        if (out.size() > (1 << 20))
            flush();
    }
    const qint64 xref = written + out.size();
    out += "xref\n0 " + QByteArray::number(qint64(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : offsets) {
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        if (out.size() > (1 << 20))
            flush();
    }
    out += "trailer\n<< /Size " + QByteArray::number(qint64(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    flush();
    return ok;
}
