// Node images and state images of the tree list: what they add to the row
// height and the indents, how the control follows a changed or destroyed list,
// and how they are painted in the rows and in the node drag picture.
#include "tlreference.h"
#include "tltestutil.h"

#include "platform/widgets/graphics.h"
#include "platform/widgets/imagelist.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QColor kFolder(0xE0, 0xA0, 0x20), kOpenFolder(0x20, 0x90, 0x30), kState(0xD0, 0x20, 0x20);

// An image of the list's size: a filled square with a dark frame and a
// transparent border of 2 pixels.
QImage icon(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(color);
    p.drawRect(2, 2, width - 5, height - 5);
    return image;
}

// Images: 0 a folder, 1 an open folder. StateImages: 0 a red mark.
struct ImageLists
{
    TImageList images{16, 16};
    TImageList states{12, 16};
    ImageLists()
    {
        images.Add(icon(16, 16, kFolder));
        images.Add(icon(16, 16, kOpenFolder));
        states.Add(icon(12, 16, kState));
    }
};

// A control with a note under each row once previews are switched on.
class NoteTree : public TCustomuxTreeListControl
{
public:
    QString GetPreviewText(TuxTreeListNode *node) override { return QStringLiteral("Notiz"); }
};

// Akten (open folder when selected) with Miete (state mark) and Strom, then
// Briefe without an image.
struct ImageTree
{
    ImageLists lists;
    NoteTree tree;
    TuxTreeListNode *files = nullptr, *rent = nullptr, *power = nullptr, *letters = nullptr;

    ImageTree()
    {
        tree.resize(240, 110);
        tree.BeginUpdate();
        tree.CreateColumn()->SetCaption(QStringLiteral("Ordner"));
        tree.SetTreeLineStyle(tlSolid);
        tree.SetImages(&lists.images);
        tree.SetStateImages(&lists.states);
        files = addNamed(tree, nullptr, QStringLiteral("Akten"));
        files->SetSelectedIndex(1);
        rent = addNamed(tree, files, QStringLiteral("Miete"));
        rent->SetStateIndex(0);
        power = addNamed(tree, files, QStringLiteral("Strom"));
        letters = addNamed(tree, nullptr, QStringLiteral("Briefe"));
        letters->SetImageIndex(-1);
        tree.EndUpdate();
        files->Expand(false);
    }
    int rowTop(int absolute)
    {
        TuxTreeListDrawInfo info;
        tree.CalcDrawInfo(info);
        int top = info.RowsRect.top;
        for (int i = 0; i < absolute; ++i)
            top += info.Rows[i].RowHeight;
        return top;
    }
};

TColor pixel(const QImage &image, int x, int y)
{
    return QColorToColor(QColor(image.pixel(x, y)));
}

TColor rgb(const QColor &c)
{
    return QColorToColor(c);
}

int contentIndent(TCustomuxTreeList &tree, TuxTreeListNode *node)
{
    int text = 0, content = 0;
    tree.GetIndentWidths(node, text, content);
    return content;
}

} // namespace

TEST(TreeListImages, ListsDecideRowHeightAndIndents)
{
    ImageLists lists;
    TCustomuxTreeListControl tree;
    TuxTreeListNode *plain = tree.Add();
    TuxTreeListNode *marked = tree.Add();
    marked->SetStateIndex(0);
    tree.LayoutChanged();
    const int minimal = tree.MinRowLineHeight();
    EXPECT_EQ(tree.ImagesSize(), QSize(0, 0));
    EXPECT_EQ(contentIndent(tree, marked), TCustomuxTreeList::Indent);

    tree.SetImages(&lists.images);
    tree.SetStateImages(&lists.states);
    EXPECT_EQ(tree.Images(), &lists.images);
    EXPECT_EQ(tree.StateImages(), &lists.states);
    EXPECT_EQ(tree.StateImagesSize(), QSize(12, 16));
    // The state image only takes room where the node has one.
    EXPECT_EQ(contentIndent(tree, plain), TCustomuxTreeList::Indent + 16);
    EXPECT_EQ(contentIndent(tree, marked), TCustomuxTreeList::Indent + 12 + 16);

    // A list growing taller raises the rows at once, whichever list it is.
    struct Case { const char *name; TImageList *list; int width, height; int rowHeight; };
    const Case cases[] = {
        {"images taller", &lists.images, 16, 40, 40},
        {"state images taller", &lists.states, 12, 44, 44},
        {"both back", &lists.states, 12, 16, 40},
        {"images back", &lists.images, 16, 16, minimal},
    };
    for (const Case &c : cases) {
        c.list->SetSize(c.width, c.height);
        EXPECT_EQ(tree.MinRowLineHeight(), c.rowHeight) << c.name;
        EXPECT_EQ(tree.RowLineHeight(), c.rowHeight) << c.name;
    }
    // A list the control no longer holds is not followed.
    tree.SetImages(nullptr);
    lists.images.SetSize(16, 50);
    EXPECT_EQ(tree.MinRowLineHeight(), minimal);
    EXPECT_EQ(contentIndent(tree, plain), TCustomuxTreeList::Indent);
}

TEST(TreeListImages, DestroyedListIsLetGo)
{
    TCustomuxTreeListControl tree;
    tree.resize(200, 100);
    tree.CreateColumn();
    TuxTreeListNode *node = tree.Add();
    node->SetStateIndex(0);
    auto images = std::make_unique<TImageList>(16, 30);
    auto states = std::make_unique<TImageList>(16, 16);
    images->Add(icon(16, 30, kFolder));
    tree.SetImages(images.get());
    tree.SetStateImages(states.get());
    ASSERT_EQ(tree.MinRowLineHeight(), 30);

    images.reset();
    EXPECT_EQ(tree.Images(), nullptr);
    EXPECT_EQ(tree.StateImages(), states.get());
    EXPECT_LT(tree.MinRowLineHeight(), 30);
    EXPECT_EQ(contentIndent(tree, node), TCustomuxTreeList::Indent + 16);
    states.reset();
    EXPECT_EQ(tree.StateImages(), nullptr);
    EXPECT_EQ(contentIndent(tree, node), TCustomuxTreeList::Indent);
    EXPECT_FALSE(tree.PaintToImage().isNull());
}

TEST(TreeListImages, ReferencePicture)
{
    ImageTree t;
    t.tree.SetFocusedAbsoluteIndex(0);
    EXPECT_TRUE(matchesReference(t.tree.PaintToImage(), QStringLiteral("images")));
}

TEST(TreeListImages, RowsShowStateImageThenImage)
{
    ImageTree t;
    const int indent = TCustomuxTreeList::Indent;
    struct Probe { const char *name; int row; int x; TColor color; };
    const Probe unselected[] = {
        {"root: folder after the indent", 0, indent + 8, rgb(kFolder)},
        {"first child: state mark after the indent", 1, 2 * indent + 6, rgb(kState)},
        {"first child: folder after the state mark", 1, 2 * indent + 12 + 8, rgb(kFolder)},
        {"second child: folder right after the indent", 2, 2 * indent + 8, rgb(kFolder)},
        {"no image index: the image cell stays empty", 3, indent + 8, TColor(ColorToRGB(t.tree.Color()))},
    };
    t.tree.SetFocusedAbsoluteIndex(3);
    ASSERT_FALSE(t.files->GetSelected());
    QImage image = clientImage(t.tree);
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    for (const Probe &p : unselected) {
        const int y = t.rowTop(p.row) + info.Rows[p.row].RowHeight / 2;
        EXPECT_EQ(pixel(image, info.RowsRect.left + p.x, y), p.color) << p.name;
    }
    // A selected row shows the selected index.
    t.tree.SetFocusedAbsoluteIndex(0);
    ASSERT_TRUE(t.files->GetSelected());
    image = clientImage(t.tree);
    EXPECT_EQ(pixel(image, info.RowsRect.left + indent + 8, t.rowTop(0) + info.Rows[0].RowHeight / 2),
              rgb(kOpenFolder));
}

TEST(TreeListImages, FirstChildLineContinuesFromParentImage)
{
    ImageTree t;
    t.tree.SetDefaultRowHeight(30);
    const QImage image = clientImage(t.tree);
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    const int x = info.RowsRect.left + TCustomuxTreeList::Indent + TCustomuxTreeList::Indent / 2;
    const int parentTop = t.rowTop(0), childTop = t.rowTop(1);
    const int imageBottom = parentTop + (30 + 16) / 2;
    const TColor line = ColorToRGB(t.tree.TreeLineColor());
    for (int y = imageBottom; y < childTop; ++y)
        EXPECT_EQ(pixel(image, x, y), line) << y;
    // The image itself is not drawn over.
    EXPECT_NE(pixel(image, x, imageBottom - 2), line);
    // Without images the line starts at the child's own row.
    t.tree.SetImages(nullptr);
    const QImage plain = clientImage(t.tree);
    EXPECT_EQ(pixel(plain, x, t.rowTop(1) - 2), ColorToRGB(t.tree.Color()));
    EXPECT_EQ(pixel(plain, x, t.rowTop(1) + 2), line);
}

TEST(TreeListImages, PreviewStaysClearOfImagesAndLines)
{
    ImageTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoPreview));
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().without(aoAutoCalcPreviewLines));
    t.tree.SetPreviewLines(1);
    t.tree.resize(240, 200);
    t.tree.SetFocusedAbsoluteIndex(3);
    const QImage image = clientImage(t.tree);
    TuxTreeListDrawInfo info;
    t.tree.CalcDrawInfo(info);
    ASSERT_GT(info.Rows[0].PreviewLineCount, 0);
    const int indent = TCustomuxTreeList::Indent;
    const int lineHeight = t.tree.RowLineHeight();
    // The folder is centred beside the cells, not over the whole row.
    EXPECT_EQ(pixel(image, info.RowsRect.left + indent + 8, t.rowTop(0) + lineHeight / 2), rgb(kFolder));
    // The child's line does not run up through its parent's preview.
    const TColor line = ColorToRGB(t.tree.TreeLineColor());
    const int x = info.RowsRect.left + indent + indent / 2;
    for (int y = t.rowTop(0) + lineHeight; y < t.rowTop(1); ++y)
        EXPECT_NE(pixel(image, x, y), line) << y;
    EXPECT_EQ(pixel(image, x, t.rowTop(1) + 2), line);
}

TEST(TreeListImages, DragPictureShowsStateImageAndImage)
{
    ImageTree t;
    struct Case { const char *name; TuxTreeListNode *node; bool state, folder; };
    const Case cases[] = {
        {"image only", t.power, false, true},
        {"state image and image", t.rent, true, true},
        {"neither", t.letters, false, false},
    };
    for (const Case &c : cases) {
        const QImage picture = t.tree.CreateNodeDragImage(c.node, 0);
        ASSERT_FALSE(picture.isNull()) << c.name;
        const int y = picture.height() / 2;
        // The frames take the 3 pixels after the first 20, the text rectangle one more.
        const int first = 20 + 3 + 1;
        const int folderX = first + (c.state ? 12 : 0) + 8;
        EXPECT_EQ(c.state, pixel(picture, first + 6, y) == rgb(kState)) << c.name;
        EXPECT_EQ(c.folder, pixel(picture, folderX, y) == rgb(kFolder)) << c.name;
    }
}
