#pragma once
// TuxBarImageCombo: a string combo whose rows carry an image of an image
// list; TuxBarImageComboControl is at least as high as the images.
#include "bars/barcombo.h"
#include "bars/combocontrols.h"
#include "platform/widgets/imagelist.h"
#include <vector>

class TuxBarImageCombo : public TuxBarCustomCombo
{
public:
    explicit TuxBarImageCombo(TuxBarManager *manager);
    ~TuxBarImageCombo() override;
    QString ClassName() const override { return QStringLiteral("TuxBarImageCombo"); }

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool v);
    // The image of a row (-1: none).
    int GetRowImageIndex(int row) const;
    void SetRowImageIndex(int row, int index);
    // The stored form: one index per row; a shorter list leaves the rest without image.
    void SetImageIndexes(const std::vector<int> &indexes);

    virtual void ImagesChanged();
    void DrawItem(int index, const TRect &rect, TOwnerDrawState state) override;
    void MeasureItem(int index, int &height) override;
    void MeasureItemWidth(int index, int &width) override;
    // Without OnClick handler (and not ReadOnly): the modal chooser dialog.
    void DoClick() override;

protected:
    void ItemsChanged() override;
    void RowsMoved(const std::vector<int> &order) override;

private:
    TImageList *m_images = nullptr;
    TChangeLink m_imagesLink;
    bool m_showText = true;
    std::vector<int> m_rowImages;
};

class TuxBarImageComboControl : public TuxBarComboControl
{
public:
    using TuxBarComboControl::TuxBarComboControl;
    int GetHeight() override;
};
