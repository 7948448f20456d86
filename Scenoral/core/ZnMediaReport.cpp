/*
 * Collects one line of text for each layer whose media failed to load and joins the lines into a
 * message for the operator. AddPage asks Describe about each layer and keeps the non-empty
 * answers; Text adds the heading and shortens a long list. SetMediaPartDamaged must come before
 * AddPage, because the flag is used while the lines are made.
 */
#include "ZnMediaReport.h"

#include <ZnCG/ZnCG.h>

namespace {

// Paths are cut in the middle: the message stays on the screen.
constexpr int kMaxPathLength = 80;
// The cut path has 30 characters of head, the ellipsis and 49 of tail, 80 in all; the longer tail
// favours the file name.
constexpr int kPathHeadLength = 30;

QString shortPath(const QString& path) {
  if (path.size() <= kMaxPathLength)
    return path;
  return path.left(kPathHeadLength) + QStringLiteral("…") +
         path.right(kMaxPathLength - kPathHeadLength - 1);
}

}  // namespace

QString ZnMediaReport::Describe(const ZnCG_NS::MediaFault& fault, bool mediaPartDamaged) {
  switch (fault.status) {
    case ZnCG_NS::MediaTooLarge:
      return QStringLiteral("图片过大(%1×%2),未载入")
          .arg(fault.size.width())
          .arg(fault.size.height());
    case ZnCG_NS::MediaDamaged:
      return fault.source.isEmpty() ? QStringLiteral("媒体数据已损坏")
                                    : QStringLiteral("文件已损坏 %1").arg(shortPath(fault.source));
    case ZnCG_NS::MediaMissing:
      if (!fault.source.isEmpty())
        return QStringLiteral("文件不存在 %1").arg(shortPath(fault.source));
      return mediaPartDamaged ? QStringLiteral("工程文件已损坏,媒体数据丢失")
                              : QStringLiteral("工程文件中没有该媒体数据");
    case ZnCG_NS::MediaOk:
      break;
  }
  return QString();
}

void ZnMediaReport::AddPage(ZnCG* page) {
  if (!page)
    return;
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  // Listed from the top of the page, as the storyboard lists them.
  for (ZnCGSubItem* layer : layers) {
    const QString problem = Describe(layer->GetMediaFault(), mediaPartDamaged_);
    // The arg overload with several strings fills all places in one pass, so a "%1" inside a page
    // or layer name stays as it is.
    if (!problem.isEmpty())
      lines_ << QStringLiteral("%1 / %2: %3").arg(page->GetCGName(), layer->GetLayerName(), problem);
  }
}

// With 15 lines collected, the message has the heading, the first 12 and a last line counting the
// other 3.
QString ZnMediaReport::Text() const {
  if (lines_.isEmpty())
    return QString();
  QStringList text{QStringLiteral("以下图层的媒体未能载入:")};
  text << lines_.mid(0, kMaxLines);
  if (lines_.size() > kMaxLines)
    text << QStringLiteral("……另有%1个图层").arg(lines_.size() - kMaxLines);
  return text.join(QLatin1Char('\n'));
}
