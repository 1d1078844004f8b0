#pragma once
// Small builders the page files of the options dialog share: a page is a
// child of the dialog named after its notebook page; its controls carry
// their names as object names, so tests and screenshots find them.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace options_detail {

inline QWidget *newOptionsPage(QWidget *dialog, const char *name)
{
    auto *page = new QWidget(dialog);
    page->setObjectName(QLatin1String(name));
    return page;
}

template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QCheckBox *newCheckBox(QWidget *page, const char *name, const QString &caption)
{
    return named(new QCheckBox(caption, page), name);
}

inline QPushButton *newButton(QWidget *page, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, page), name);
}

inline QLineEdit *newEdit(QWidget *page, const char *name)
{
    return named(new QLineEdit(page), name);
}

// A heading label that wraps.
inline QLabel *newText(QWidget *page, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setWordWrap(true);
    return label;
}

} // namespace options_detail
