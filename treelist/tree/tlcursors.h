#pragma once
// The cursors of the tree list, registered with the screen on first use.
#include "platform/widgets/metrics.h"

constexpr TCursor crUxTLDelete = -1124;          // the dragged item will be removed
constexpr TCursor crUxTLFullScroll = -1131;
constexpr TCursor crUxTLHorScroll = -1132;
constexpr TCursor crUxTLVerScroll = -1133;
constexpr TCursor crUxTLUpScroll = -1134;
constexpr TCursor crUxTLRightScroll = -1135;
constexpr TCursor crUxTLDownScroll = -1136;
constexpr TCursor crUxTLLeftScroll = -1137;
constexpr TCursor crUxTLDragCopy = -1138;
constexpr TCursor crUxTLMultiDragCopy = -1139;

// Registers the cursors once; later calls do nothing.
void EnsureTreeListCursors();

// The round picture shown at the origin of full scrolling: both directions,
// only horizontal or only vertical.
enum TuxFullScrollKind { fsBoth, fsHorizontal, fsVertical };
QImage FullScrollPicture(TuxFullScrollKind kind);
