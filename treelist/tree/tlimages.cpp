// The tree list's node images and state images: the lists and how the control
// follows their changes.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"
#include "platform/widgets/updatebracket.h"

namespace {

QSize listSize(const TImageList *list)
{
    return list ? QSize(list->Width(), list->Height()) : QSize(0, 0);
}

} // namespace

TImageList *TCustomuxTreeList::Images() const { return d->images; }
TImageList *TCustomuxTreeList::StateImages() const { return d->stateImages; }
QSize TCustomuxTreeList::ImagesSize() const { return listSize(d->images); }
QSize TCustomuxTreeList::StateImagesSize() const { return listSize(d->stateImages); }

void TCustomuxTreeList::SetImages(TImageList *list)
{
    setImageList(d->images, d->imagesLink, list);
}

void TCustomuxTreeList::SetStateImages(TImageList *list)
{
    setImageList(d->stateImages, d->stateImagesLink, list);
}

void TCustomuxTreeList::setImageList(TImageList *&member, TChangeLink &link, TImageList *list)
{
    if (member == list)
        return;
    TUpdateBracket<TCustomuxTreeList> update(*this);
    if (member)
        member->UnRegisterChanges(&link);
    member = list;
    if (list) {
        link.OnChange = [this](TImageList &sender) { ImageListChanged(sender); };
        // A list destroyed while set: the control lets go of it.
        link.OnFree = [this, &member](TImageList &) {
            member = nullptr;
            if (!m_destroying)
                LayoutChanged();
        };
        list->RegisterChanges(&link);
    }
}

void TCustomuxTreeList::ImageListChanged(TImageList &sender)
{
    if (&sender == d->images || &sender == d->stateImages)
        LayoutChanged();
}
