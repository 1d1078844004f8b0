#pragma once
// The dialogs of a scan: the choice of the scanner, and our dialog over the
// options the scanner offers (mode, resolution, source, area, ...), shown
// before the pages are read.
#include "platform/shell/sanelib.h"

#include <QDialog>

class QDialogButtonBox;
class QFormLayout;
class QListWidget;
class QScrollArea;

class TScanSourceDialog : public QDialog
{
public:
    // devices: the scanners found; current: the device name to preselect.
    TScanSourceDialog(const SANE_Device *const *devices, const QString &current, QWidget *parent = nullptr);
    QString SelectedDevice() const;

    QListWidget *ListSources;
    QDialogButtonBox *Buttons;
};

class TScanOptionsDialog : public QDialog
{
public:
    TScanOptionsDialog(const shell::SaneApi &api, SANE_Handle device, const QString &deviceTitle, QWidget *parent = nullptr);
    // The last failure of setting an option, as the user saw it (empty: none).
    QString LastError() const { return m_lastError; }

    QDialogButtonBox *Buttons;

private:
    void build();
    void setOption(int index, void *value);

    const shell::SaneApi &m_api;
    SANE_Handle m_device;
    QScrollArea *m_scroll = nullptr;
    QString m_lastError;
};
