#pragma once

class ZnCG;
class ZnCartoonChunk;
class ZnSubItemChunk;

// A timeline drag writes its times live; at its release the change becomes
// one undo step on the page's stack, made of the layer commands.
namespace ZnTimelineDragUndo {

// before: the row's snapshot taken at the press.
void commitRow(ZnCG* page, ZnSubItemChunk* row, const ZnSubItemChunk& before);
// bar: an animation bar of row; before: its snapshot taken at the press.
void commitCartoon(ZnCG* page, ZnSubItemChunk* row, ZnCartoonChunk* bar,
                   const ZnCartoonChunk& before);

}  // namespace ZnTimelineDragUndo
