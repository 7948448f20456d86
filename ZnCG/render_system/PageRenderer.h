#pragma once

#include "DamageRegion.h"
#include "PageFrame.h"
#include "ZnCG_global.h"
#include "ZnCGNamespace.h"

#include <platform/render/RenderDevice.h>

#include <QImage>
#include <QList>
#include <QVector>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <array>

namespace ZnCG_NS {

// Draws one page on the page's own device: the device resources, the frame
// of the layers bottom to top, the copy into the shared output texture, the
// read-back for thumbnails and the drag picture.
//
// It draws records and never walks layers or takes their locks: a
// PageFrame hands it each layer's record with that layer locked. It keeps no
// lock of its own: the page calls DrawFrame, ReadBack and DrawDragPicture
// with its page mutex held (lock order: page, then layer), so a frame and a
// drag picture never interleave.
class ZNCG_EXPORT PageRenderer {
 public:
  // The drag picture shows the layers at this fraction of their opacity,
  // outlined in opaque green.
  static constexpr double kDragOpacity = 0.4;
  static constexpr unsigned int kDragOutlineColor = 0xFF00FF00;
  static constexpr QSize kNoiseSize{101, 200};

  // The device belongs to the page and must outlive the renderer; null is
  // allowed (CreateResources then fails).
  explicit PageRenderer(ZnRender::RenderDevice* device);
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // Makes the resources at pageSize, logging the failing step (WARNING,
  // source "ZnCGImpl"); true at once when they already exist. On false the
  // page is deleted, which releases what was made.
  bool CreateResources(const QSize& pageSize);
  bool IsInitialized() const { return initialized_; }
  // Releases every resource in reverse order of need; the handles become null.
  void ReleaseResources();

  // Draws the frame's records bottom to top into the frame target, then
  // copies it into the shared output texture: BeginFrame, DrawLayerRecord
  // for each record, EndFrame.
  void DrawFrame(const PageFrame& frame);
  // Draws the frame straight into the shared output texture, for a reader
  // that only composes that texture on the thread that draws it: no frame
  // target and no copy. A frame that would draw what the output already
  // holds (the same layers, records and texture contents as the frame drawn
  // last) is not drawn unless forced. Only what changed is drawn again: the
  // old and new places of the layers that differ from the last frame (the
  // whole page when it was forced without a visible change). True when it
  // drew.
  bool DrawChangedFrame(const PageFrame& frame, bool force);
  // What was written into the output since the last call, in pixels.
  DamageRegion TakeOutputDamage();
  // Draws the frame's records into target, cleared first, for a host that
  // shows the page in a render target of its own (of the page's size, made
  // by a device of the same backend); false when nothing could be drawn.
  bool DrawFrameTo(const PageFrame& frame, ZnRender::Texture* target);
  // Clears the frame target.
  void BeginFrame();
  // Draws one layer's record (texture, display rectangle, angle, opacity,
  // progress, shader type and arguments, post-draw callback) as one quad.
  void DrawLayerRecord(const ZnCGItemImage& record, const QSize& pageSize, bool videoChannel);
  // Copies the frame target into the shared output texture.
  void EndFrame();

  // Reads the frame target back into *shown as a pageSize image, format
  // ARGB32 premultiplied; parts of the page outside the (older, smaller)
  // target stay transparent. False keeps *shown unchanged.
  bool ReadBack(const QSize& pageSize, QImage* shown);
  // The same from the shared output texture, which holds the last frame of
  // either kind.
  bool ReadBackOutput(const QSize& pageSize, QImage* shown);

  // Draws the frame's records (of the chosen layers) moved by offset, at 0.4
  // of their opacity, with the green outline of selectedRect moved by
  // offset, and copies the result into the shared drag texture.
  void DrawDragPicture(const PageFrame& chosen, const QPoint& offset, const QRectF& selectedRect);

  // Shared handles of the output and drag textures; null before
  // CreateResources succeeded.
  ZnRender::SharedHandle OutputHandle() const { return outputHandle_; }
  ZnRender::SharedHandle DragHandle() const { return dragHandle_; }
  ZnRender::Texture* OutputTexture() const { return output_.get(); }
  ZnRender::Texture* DragTexture() const { return drag_.get(); }
  QSize TargetSize() const { return targetSize_; }

  // The quad's transform for a layer, row-major for row vectors: the display
  // rectangle rect (already snapped) on a page of pageSize, turned by angle
  // degrees clockwise and, with flip, by progress turns about y (or x when
  // flipAboutX).
  static std::array<float, 16> LayerMatrix(const QSize& pageSize, const QRectF& rect, double angle,
                                           bool flip, bool flipAboutX, double progress);
  // The pixels a layer's quad may touch on a page of pageSize, with a pixel
  // to spare on each side; cut to the page.
  static QRect LayerBounds(const QSize& pageSize, const ZnCGItemTransform& values);
  // x, y, width and height each rounded to the nearest integer.
  static QRectF SnapRect(const QRectF& rect);
  // The noise patterns of the pixel shader's transitions (101 x 200, red
  // channel, alpha 255) from a generator with this seed.
  static QImage MakeNoiseImage(quint64 seed);

 private:
  bool createTargets(const QSize& pageSize);
  bool createShaders();
  // Selects the program for a layer's transition type and sets the uniforms
  // every layer draw sets.
  void useProgram(int animatorType);
  void createNoise();
  bool clear(ZnRender::Texture* target);
  void drawRecord(ZnRender::Texture* target, const ZnCGItemImage& record, const QSize& pageSize,
                  bool videoChannel);
  // Draws one record into the scene that is open.
  void drawQuad(const ZnCGItemImage& record, const QSize& pageSize, bool videoChannel);
  // Clears target and draws every layer of frame in one scene.
  bool drawLayers(ZnRender::Texture* target, const PageFrame& frame);
  void drawDragLayer(const ZnCGItemImage& record, const QSize& pageSize, const QPoint& offset);
  bool readBack(ZnRender::Texture* source, const QSize& pageSize, QImage* shown);
  // Where the layers that differ between two frames were and are.
  DamageRegion changedArea(const QVector<PageFrame::Drawn>& before,
                           const QVector<PageFrame::Drawn>& after, const QSize& pageSize) const;
  QRect boundsOf(const PageFrame::Drawn& drawn, const QSize& pageSize) const;

  ZnRender::RenderDevice* device_ = nullptr;
  ZnRender::TexturePtr output_;       // shared; receives each finished frame
  ZnRender::TexturePtr frameTarget_;  // the frame draws into it
  ZnRender::TexturePtr selection_;    // the drag picture draws into it
  ZnRender::TexturePtr drag_;         // shared; receives the drag picture
  ZnRender::ProgramPtr program_;       // layers in a transition
  ZnRender::ProgramPtr plainProgram_;  // the same without transitions
  ZnRender::TexturePtr noise_;
  ZnRender::SharedHandle outputHandle_ = nullptr;
  ZnRender::SharedHandle dragHandle_ = nullptr;
  QSize targetSize_;
  QImage readBack_;  // reused between read-backs
  // What DrawChangedFrame drew last into the output, while nothing else
  // drew there since.
  QVector<PageFrame::Drawn> outputFrame_;
  bool outputHolds_ = false;
  // Places of layers that changed between the look at a frame and its
  // drawing: drawn only where the look said, they are drawn again.
  DamageRegion carried_;
  DamageRegion outputDamage_;  // written into the output, not yet taken
  bool initialized_ = false;
};

}  // namespace ZnCG_NS
