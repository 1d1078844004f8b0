#pragma once
// The progress window of the two conversions of older databases: a caption,
// a top line naming the step, a bottom line, and the bar (no cancel button:
// a conversion is one transaction and runs to its end).
// Header only: both conversions include it.
#include "mainwindow/common/warten.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <memory>

class TConversionProgress
{
public:
    TConversionProgress(QWidget *parent, const QString &caption, int maximum);
    ~TConversionProgress();
    TConversionProgress(const TConversionProgress &) = delete;
    TConversionProgress &operator=(const TConversionProgress &) = delete;

    void SetTop(const QString &text);
    void SetBottom(const QString &text);
    // The path shortened to the line's width.
    void SetTopFileName(const QString &path);
    // Advances the bar by steps (never beyond its maximum) and lets the
    // window paint.
    void Step(int steps = 1);
    void SetPosition(int position);
    int Position() const;
    int Maximum() const;
    TWartenForm &Form() { return *m_form; }

private:
    std::unique_ptr<TWartenForm> m_form;
};

inline TConversionProgress::TConversionProgress(QWidget *parent, const QString &caption, int maximum)
    : m_form(std::make_unique<TWartenForm>(parent))
{
    m_form->BtnCancel->hide();
    m_form->LabelTop->show();
    m_form->LabelBottom->show();
    m_form->ProgressBar->setRange(0, qMax(1, maximum));
    m_form->show();
    m_form->setWindowTitle(caption);
    m_form->repaint();
}

inline TConversionProgress::~TConversionProgress()
{
    m_form->close();
}

inline void TConversionProgress::SetTop(const QString &text)
{
    m_form->SetTopText(text);
}

inline void TConversionProgress::SetBottom(const QString &text)
{
    m_form->SetBottomText(text);
}

inline void TConversionProgress::SetTopFileName(const QString &path)
{
    const QFontMetrics metrics(m_form->LabelTop->font());
    const int width = m_form->LabelTop->width();
    m_form->SetTopText(ShortenFileNameToFit(path, [&](const QString &t) { return metrics.horizontalAdvance(t) <= width; }));
}

inline void TConversionProgress::Step(int steps)
{
    SetPosition(m_form->ProgressBar->value() + steps);
}

inline void TConversionProgress::SetPosition(int position)
{
    m_form->ProgressBar->setValue(qBound(0, position, m_form->ProgressBar->maximum()));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

inline int TConversionProgress::Position() const
{
    return m_form->ProgressBar->value();
}

inline int TConversionProgress::Maximum() const
{
    return m_form->ProgressBar->maximum();
}
