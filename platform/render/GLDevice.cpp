/*
 * Implements the rendering layer with OpenGL, keeping the scene target and the chosen program in
 * the calling thread's GLThreadContext. A scene is therefore one thread's work: BeginScene, then
 * programs, uniforms, textures and draws, then EndScene. A texture about to be used is settled
 * first, which does its owed zero fill and waits for its last writer; whoever writes one marks it
 * afterwards, so that others can wait in turn. Row 0 is the top of the picture throughout, so
 * uploads, copies and read-backs need no flip.
 */
#include "GLDevice.h"

#include "GLProgram.h"
#include "GLTexture.h"
#include "GLThreadContext.h"

#include <QOpenGLFunctions_3_3_Core>

#include <atomic>
#include <cstdlib>

namespace ZnRender {
namespace {

// Texture units a program reads: a sampler uniform named "Sampler<N>".
constexpr int kSamplerUnits = 8;
// Uploads use a unit no program reads, so a scene's bindings stay.
constexpr int kUploadUnit = 15;
// A program that declares this vec2 gets the target's width and height in pixels at each DrawQuad.
constexpr char kTargetSizeUniform[] = "ZnTargetSize";

// Counts up across all devices, so a thread's context lookup by id cannot confuse a new device
// with an earlier one.
std::atomic<quint64> nextDeviceId{1};

// The cast is unchecked: the texture must come from this backend. Null stays null, which callers
// test.
GLTextureObject* objectOf(Texture* texture) {
  return texture ? static_cast<GLTexture*>(texture)->Object() : nullptr;
}

// A software rasterizer takes a new texture's memory from the process heap
// and zero-fills it under a lock that every context of the share group
// takes for texture work; on fresh memory the page faults of that fill
// (about 20 ms for a 1080p texture) hold every thread that uploads. Faulting
// in a block of the texture's size here, outside the lock, and handing it
// back lets the texture take pages that are mapped already.
void prefaultHeap(const QSize& size) {
  constexpr size_t kPage = 4096;
  // No more than the pixels: a block of a texture freed earlier then fits,
  // and what a driver adds for padding faults in the lock, a few pages.
  const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
  // Volatile keeps the compiler from dropping writes that nothing reads. For 1920 x 1080 the block
  // has 8294400 bytes, and the loop touches 2025 pages with one write each.
  auto* block = static_cast<volatile char*>(std::malloc(bytes));
  if (!block)
    return;
  for (size_t i = 0; i < bytes; i += kPage)
    block[i] = 0;
  std::free(const_cast<char*>(block));
}

// Fills the texture's rows from firstRow down with transparent black in the
// current context.
void clearTexture(GLThreadContext* c, GLuint id, const QSize& size, int firstRow = 0) {
  QOpenGLFunctions_3_3_Core* f = c->F();
  c->Attach(GL_DRAW_FRAMEBUFFER, c->CopyFbo(), id);
  f->glClearColor(0, 0, 0, 0);
  // With firstRow 100 in a texture 1080 high, the scissor covers the 980 rows from 100 on, and the
  // rows uploaded above them survive.
  if (firstRow > 0) {
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(0, firstRow, size.width(), size.height() - firstRow);
  }
  f->glClear(GL_COLOR_BUFFER_BIT);
  f->glDisable(GL_SCISSOR_TEST);
  c->Attach(GL_DRAW_FRAMEBUFFER, c->CopyFbo(), 0);
  // A fill can come in the middle of a scene, for instance from BindTexture. Without this, the
  // scene's next draws would go to the copy framebuffer.
  if (c->target)
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c->SceneFbo());
}

// Makes the texture ready for use: the zero fill it still owes, then the
// wait for its last writer.
void settle(GLThreadContext* c, GLTextureObject* object) {
  // The first row still to be filled, or a negative number when no fill is owed.
  const int firstRow = object->TakeClear();
  if (firstRow >= 0) {
    clearTexture(c, object->Id(), object->Size(), firstRow);
    // The fill is a write like any other, so other contexts must be able to wait for it.
    object->MarkWritten();
  }
  object->WaitWritten();
}

// Puts the device's program back after a draw of our own programs.
void useCurrentProgram(GLThreadContext* c) {
  const std::shared_ptr<GLProgram> program = c->Program();
  c->F()->glUseProgram(program ? program->Id() : 0);
}

}  // namespace

std::unique_ptr<RenderDevice> GLDevice::Make() {
  std::unique_ptr<GLDevice> device(new GLDevice);
  // Getting a context here shows at once whether this thread can have one; if not, the half-made
  // device is destroyed on return.
  GLThreadContext* c = device->context();
  if (!c)
    return nullptr;
  GLint maxSize = 0;
  c->F()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  device->maxTextureSide_ = maxSize;
  return device;
}

GLDevice::GLDevice() : id_(nextDeviceId.fetch_add(1)) {}

GLDevice::~GLDevice() {
  GLThreadContext::ForgetDevice(id_);
}

GLThreadContext* GLDevice::context() const {
  // Depends on the calling thread, so each method asks again and the pointer must not be passed to
  // another thread.
  return GLThreadContext::Current(id_);
}

TexturePtr GLDevice::CreateTexture(const QSize& size, TextureUsage usage, bool shared) {
  if (size.isEmpty())
    return nullptr;
  GLThreadContext* c = context();
  if (!c)
    return nullptr;
  QOpenGLFunctions_3_3_Core* f = c->F();
  if (size.width() > maxTextureSide_ || size.height() > maxTextureSide_)
    return nullptr;
  // Errors left by earlier calls would otherwise make the check after glTexImage2D reject a good
  // texture.
  while (f->glGetError() != GL_NO_ERROR) {
  }
  if (c->SoftwareRenderer())
    prefaultHeap(size);
  GLuint id = 0;
  f->glGenTextures(1, &id);
  f->glActiveTexture(GL_TEXTURE0 + kUploadUnit);
  f->glBindTexture(GL_TEXTURE_2D, id);
  // The texture has one level only. With GL's default level range and mipmapping filter it would
  // count as incomplete and could not be sampled.
  f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Unsized RGBA with BGRA bytes lets the driver keep the bytes in the
  // order of QImage::Format_ARGB32, so uploads and read-backs copy as they are.
  f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width(), size.height(), 0, GL_BGRA,
                  GL_UNSIGNED_BYTE, nullptr);
  f->glBindTexture(GL_TEXTURE_2D, 0);
  // Running out of texture memory shows up here, and the id is given back before the failure is
  // reported.
  if (f->glGetError() != GL_NO_ERROR) {
    f->glDeleteTextures(1, &id);
    return nullptr;
  }
  auto object = std::make_shared<GLTextureObject>(id, size, usage);
  // New textures start transparent black, whatever the driver left there;
  // pictures only this device uploads get the fill when first used before
  // their rows are all written.
  if (usage == TextureUsage::Dynamic && !shared) {
    object->OweClear();
  } else {
    clearTexture(c, id, size);
    object->MarkWritten();
  }
  // Published after the fill, so a device that looks the handle up finds the texture already
  // cleared.
  if (shared)
    GLTexture::Publish(object);
  return std::make_shared<GLTexture>(object);
}

SharedHandle GLDevice::GetSharedHandle(const TexturePtr& texture) {
  GLTextureObject* object = objectOf(texture.get());
  return object ? object->Handle() : nullptr;
}

TexturePtr GLDevice::OpenSharedTexture(SharedHandle handle) {
  if (!handle)
    return nullptr;
  std::shared_ptr<GLTextureObject> object = GLTexture::Lookup(handle);
  if (!object)
    return nullptr;
  // The new GLTexture wraps the same object: both devices see one set of pixels, and nothing is
  // copied.
  return std::make_shared<GLTexture>(std::move(object));
}

bool GLDevice::WriteTexture(Texture* texture, const QImage& image) {
  // An image smaller than the texture changes only its top left part.
  return WriteTextureRows(texture, image, 0);
}

bool GLDevice::WriteTextureRows(Texture* texture, const QImage& image, int top) {
  GLTextureObject* object = objectOf(texture);
  if (!object || object->Usage() != TextureUsage::Dynamic || image.isNull() || top < 0 ||
      top >= object->Size().height())
    return false;
  GLThreadContext* c = context();
  if (!c)
    return false;
  const bool direct = image.format() == QImage::Format_ARGB32 ||
                      image.format() == QImage::Format_ARGB32_Premultiplied ||
                      image.format() == QImage::Format_RGB32;
  // The direct formats go up byte for byte, so premultiplied pixels stay premultiplied. Other
  // formats are converted to straight alpha, and the colours are not multiplied here.
  const QImage pixels = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
  const int w = qMin(pixels.width(), object->Size().width());
  // Rows past the bottom edge are cut off: 300 rows at top 900 of a texture 1080 high upload 180.
  const int h = qMin(pixels.height(), object->Size().height() - top);
  // CoverRows is asked only about uploads of full width, since a narrower one leaves part of its
  // rows unwritten. In that case the owed fill has to run before the upload, as running it later
  // would erase the new pixels.
  QOpenGLFunctions_3_3_Core* f = c->F();
  // Rows that continue a whole upload from the top need no fill first.
  if (w == object->Size().width() && object->CoverRows(top, h))
    object->WaitWritten();
  else
    settle(c, object);
  f->glActiveTexture(GL_TEXTURE0 + kUploadUnit);
  f->glBindTexture(GL_TEXTURE_2D, object->Id());
  // The step from one image line to the next, in pixels. It can be more than w when the image is
  // wider than the texture, and the rows would come out slanted without it. It is context state,
  // so it goes back to 0 after the upload.
  f->glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.bytesPerLine() / 4);
  f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.constBits());
  f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  f->glBindTexture(GL_TEXTURE_2D, 0);
  object->MarkWritten();
  return true;
}

bool GLDevice::CopyTexture(Texture* src, const QRect& srcRect, Texture* dst, const QRect& dstRect) {
  GLTextureObject* from = objectOf(src);
  GLTextureObject* to = objectOf(dst);
  if (!from || !to)
    return false;
  GLThreadContext* c = context();
  if (!c)
    return false;
  // A null rectangle, with width and height both 0, stands for the whole texture.
  const QRect s = srcRect.isNull() ? QRect(QPoint(0, 0), from->Size()) : srcRect;
  const QRect d = dstRect.isNull() ? QRect(QPoint(0, 0), to->Size()) : dstRect;
  QOpenGLFunctions_3_3_Core* f = c->F();
  // Both are settled before either is attached, because a fill attaches to the copy framebuffer
  // and detaches from it again. The destination needs its fill too, as dstRect may cover only part
  // of it.
  settle(c, from);
  settle(c, to);
  c->Attach(GL_READ_FRAMEBUFFER, c->ReadFbo(), from->Id());
  c->Attach(GL_DRAW_FRAMEBUFFER, c->CopyFbo(), to->Id());
  // Linear filtering of an unscaled copy samples texel centres, so it equals
  // the plain copy, which the driver can do without shading.
  const GLenum filter = s.size() == d.size() ? GL_NEAREST : GL_LINEAR;
  f->glBlitFramebuffer(s.x(), s.y(), s.x() + s.width(), s.y() + s.height(), d.x(), d.y(),
                       d.x() + d.width(), d.y() + d.height(), GL_COLOR_BUFFER_BIT, filter);
  c->Attach(GL_DRAW_FRAMEBUFFER, c->CopyFbo(), 0);
  c->Attach(GL_READ_FRAMEBUFFER, c->ReadFbo(), 0);
  // The copy may have been made inside a scene, whose draws must continue into the scene's
  // framebuffer.
  if (c->target)
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c->SceneFbo());
  to->MarkWritten();
  return true;
}

bool GLDevice::ReadBack(Texture* src, QImage* out) {
  GLTextureObject* object = objectOf(src);
  if (!object || !out)
    return false;
  GLThreadContext* c = context();
  if (!c)
    return false;
  const QSize size = object->Size();
  // A caller that reads repeatedly into the same image keeps its buffer as long as size and format
  // match.
  if (out->size() != size || out->format() != QImage::Format_ARGB32_Premultiplied) {
    *out = QImage(size, QImage::Format_ARGB32_Premultiplied);
  }
  // An image whose memory could not be allocated is null, and glReadPixels would have nowhere to
  // write.
  if (out->isNull())
    return false;
  QOpenGLFunctions_3_3_Core* f = c->F();
  // Only this read's own errors count.
  while (f->glGetError() != GL_NO_ERROR) {
  }
  settle(c, object);
  c->Attach(GL_READ_FRAMEBUFFER, c->ReadFbo(), object->Id());
  // Image lines are addressed by their real length in pixels, so each row lands at the start of
  // its scan line.
  f->glPixelStorei(GL_PACK_ROW_LENGTH, out->bytesPerLine() / 4);
  // Row 0 of a target is the top of the picture, so no flip is needed.
  f->glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, out->bits());
  f->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  c->Attach(GL_READ_FRAMEBUFFER, c->ReadFbo(), 0);
  return f->glGetError() == GL_NO_ERROR;
}

ProgramPtr GLDevice::CreateProgram(const QByteArray& vertexSource, const QByteArray& pixelSource,
                                   QString* error) {
  GLThreadContext* c = context();
  auto fail = [error](const QString& text) -> ProgramPtr {
    if (error)
      *error = text;
    return nullptr;
  };
  if (!c)
    return fail(QStringLiteral("no OpenGL context"));
  if (vertexSource.isEmpty() || pixelSource.isEmpty())
    return fail(QStringLiteral("no shader source"));
  QOpenGLFunctions_3_3_Core* f = c->F();
  QString log;
  // Returns the shader's id, or 0 after adding the driver's message to log and deleting the
  // shader.
  auto compile = [f, &log](GLenum type, const QByteArray& source) -> GLuint {
    GLuint shader = f->glCreateShader(type);
    const char* text = source.constData();
    const GLint length = source.size();
    f->glShaderSource(shader, 1, &text, &length);
    f->glCompileShader(shader);
    GLint ok = 0;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
      return shader;
    GLint size = 0;
    f->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    // At least one byte, so the text ends in a zero even when the driver has no message.
    QByteArray message(qMax(size, 1), '\0');
    f->glGetShaderInfoLog(shader, message.size(), nullptr, message.data());
    log += QString::fromUtf8(message.constData());
    f->glDeleteShader(shader);
    return 0;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  // The pixel shader is not tried after a failed vertex shader, so the log holds the messages of
  // one shader only.
  const GLuint ps = vs ? compile(GL_FRAGMENT_SHADER, pixelSource) : 0;
  if (!vs || !ps) {
    if (vs)
      f->glDeleteShader(vs);
    return fail(log);
  }
  const GLuint id = f->glCreateProgram();
  f->glAttachShader(id, vs);
  f->glAttachShader(id, ps);
  f->glLinkProgram(id);
  // The program keeps attached shaders alive; deleting them here only marks them, and they go when
  // the program does.
  f->glDeleteShader(vs);
  f->glDeleteShader(ps);
  GLint ok = 0;
  f->glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint size = 0;
    f->glGetProgramiv(id, GL_INFO_LOG_LENGTH, &size);
    QByteArray message(qMax(size, 1), '\0');
    f->glGetProgramInfoLog(id, message.size(), nullptr, message.data());
    f->glDeleteProgram(id);
    return fail(QString::fromUtf8(message.constData()));
  }
  auto program = std::make_shared<GLProgram>(id);
  // glUniform1i acts on the program in use, so the new one is put in use for a moment. Sampler3 is
  // set to unit 3, which is the unit number BindTexture takes. Names the program does not use have
  // location -1 and are skipped.
  f->glUseProgram(id);
  for (int unit = 0; unit < kSamplerUnits; ++unit) {
    const QByteArray name = "Sampler" + QByteArray::number(unit);
    const GLint location = program->Location(name.constData());
    if (location >= 0)
      f->glUniform1i(location, unit);
  }
  // Creating a program in the middle of a scene must not change which one the next DrawQuad uses.
  useCurrentProgram(c);
  return program;
}

bool GLDevice::BeginScene(Texture* target) {
  GLTextureObject* object = objectOf(target);
  GLThreadContext* c = context();
  if (!object || !c)
    return false;
  QOpenGLFunctions_3_3_Core* f = c->F();
  // Done before the target is attached, so the scene starts on finished contents: drawing over
  // part of a texture keeps the rest.
  settle(c, object);
  // Shared ownership keeps the texture alive until EndScene, even if the caller drops its own
  // reference during the scene.
  c->target = static_cast<GLTexture*>(target)->SharedObject();
  c->Attach(GL_DRAW_FRAMEBUFFER, c->SceneFbo(), object->Id());
  f->glViewport(0, 0, object->Size().width(), object->Size().height());
  return f->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GLDevice::Clear(unsigned int argb) {
  GLThreadContext* c = context();
  if (!c || !c->target)
    return;
  // The components are written as given. ReadBack labels its pixels premultiplied, so a
  // translucent colour should be passed already multiplied by its alpha.
  QOpenGLFunctions_3_3_Core* f = c->F();
  f->glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                  (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
  f->glClear(GL_COLOR_BUFFER_BIT);
}

void GLDevice::SetProgram(ShaderProgram* program) {
  GLThreadContext* c = context();
  if (!c)
    return;
  // Remembered per thread, so sprites and lines can use programs of their own and then put this
  // one back. Null leaves no program, and DrawQuad then draws nothing.
  c->SetProgram(static_cast<GLProgram*>(program));
  useCurrentProgram(c);
}

void GLDevice::SetUniform(const char* name, float value) {
  GLThreadContext* c = context();
  // Uniforms go to the program set last on this thread, so SetProgram comes first; without one the
  // value is dropped. GL keeps the values in the program, so they last from draw to draw.
  const std::shared_ptr<GLProgram> program = c ? c->Program() : nullptr;
  if (!program)
    return;
  const GLint location = program->Location(name);
  if (location >= 0)
    c->F()->glUniform1f(location, value);
}

void GLDevice::SetUniform(const char* name, int value) {
  GLThreadContext* c = context();
  const std::shared_ptr<GLProgram> program = c ? c->Program() : nullptr;
  if (!program)
    return;
  // An unknown name, or one the linker removed as unused, gives -1 and is ignored, so callers may
  // set uniforms that a program does not have.
  const GLint location = program->Location(name);
  if (location >= 0)
    c->F()->glUniform1i(location, value);
}

void GLDevice::SetUniformMatrix(const char* name, const float rowMajor[16]) {
  GLThreadContext* c = context();
  const std::shared_ptr<GLProgram> program = c ? c->Program() : nullptr;
  if (!program)
    return;
  const GLint location = program->Location(name);
  // Handed over as it is: the shader then reads the transpose, so
  // "WVPMatrix * v" in GLSL is the row vector v times the matrix.
  if (location >= 0)
    c->F()->glUniformMatrix4fv(location, 1, GL_FALSE, rowMajor);
}

void GLDevice::BindTexture(int unit, Texture* texture, const SamplerState& sampler) {
  GLThreadContext* c = context();
  // Units 0 to 7 are accepted, which keeps the upload unit out of reach.
  if (!c || unit < 0 || unit >= kSamplerUnits)
    return;
  QOpenGLFunctions_3_3_Core* f = c->F();
  GLTextureObject* object = objectOf(texture);
  // Sampling must see finished contents, so an owed fill and a pending write are dealt with before
  // the draw.
  if (object)
    settle(c, object);
  f->glActiveTexture(GL_TEXTURE0 + unit);
  f->glBindTexture(GL_TEXTURE_2D, object ? object->Id() : 0);
  // A bound sampler object overrides the filters stored in the texture, so one texture can be read
  // in different ways on different units.
  f->glBindSampler(unit, c->Sampler(sampler));
}

void GLDevice::DrawQuad(const Vertex vertices[4]) {
  GLThreadContext* c = context();
  const std::shared_ptr<GLProgram> program = c ? c->Program() : nullptr;
  if (!c || !c->target || !program)
    return;
  QOpenGLFunctions_3_3_Core* f = c->F();
  const GLint sizeLocation = program->Location(kTargetSizeUniform);
  if (sizeLocation >= 0) {
    f->glUniform2f(sizeLocation, float(c->target->Size().width()),
                   float(c->target->Size().height()));
  }
  // A strip makes triangles of vertices 0, 1, 2 and 1, 2, 3, so the corners must come in zigzag
  // order, not around the edge.
  c->UploadVertices(vertices, 4);
  f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GLDevice::DrawSprite(Texture* texture, const QRectF& targetRect, float opacity) {
  GLTextureObject* object = objectOf(texture);
  GLThreadContext* c = context();
  if (!object || !c || !c->target)
    return;
  const GLuint program = c->SpriteProgram();
  if (!program)
    return;
  QOpenGLFunctions_3_3_Core* f = c->F();
  // Target rows run top to bottom, as framebuffer rows do here.
  const float w = float(c->target->Size().width());
  const float h = float(c->target->Size().height());
  // Pixels become clip coordinates from -1 to 1: in a target 200 wide, a left edge at 50 gives 50
  // / 200 * 2 - 1 = -0.5. The y values are not negated, as a target's row 0 is both the top of the
  // picture and clip -1.
  const float x0 = float(targetRect.left()) / w * 2 - 1;
  const float x1 = float(targetRect.right()) / w * 2 - 1;
  const float y0 = float(targetRect.top()) / h * 2 - 1;
  const float y1 = float(targetRect.bottom()) / h * 2 - 1;
  const Vertex quad[4] = {
      {x0, y1, 0, 0, 1}, {x0, y0, 0, 0, 0}, {x1, y1, 0, 1, 1}, {x1, y0, 0, 1, 0}};
  settle(c, object);
  f->glUseProgram(program);
  f->glUniform1f(f->glGetUniformLocation(program, "Opacity"), opacity);
  f->glActiveTexture(GL_TEXTURE0);
  f->glBindTexture(GL_TEXTURE_2D, object->Id());
  // The sprite's texture and sampler stay on unit 0, and only the program is put back below. A
  // DrawQuad that reads Sampler0 after a sprite needs a BindTexture for unit 0 first.
  f->glBindSampler(0, c->EdgeSampler());
  c->UploadVertices(quad, 4);
  f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  useCurrentProgram(c);
}

void GLDevice::DrawSprites(Texture* texture, const SpriteQuad* quads, int count,
                           SpriteBlend blend) {
  GLTextureObject* object = objectOf(texture);
  GLThreadContext* c = context();
  if (!object || !c || !c->target || !quads || count <= 0)
    return;
  const GLuint program = c->TintedSpriteProgram();
  if (!program)
    return;
  QOpenGLFunctions_3_3_Core* f = c->F();
  const float w = float(c->target->Size().width());
  const float h = float(c->target->Size().height());
  settle(c, object);
  f->glUseProgram(program);
  const GLint tint = f->glGetUniformLocation(program, "Tint");
  f->glActiveTexture(GL_TEXTURE0);
  f->glBindTexture(GL_TEXTURE_2D, object->Id());
  f->glBindSampler(0, c->EdgeSampler());
  // Colours add up while alpha still covers as usual: colour 0.25 over 0.5 gives 0.75, and alpha
  // 0.5 over 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
  if (blend == SpriteBlend::AddLight)
    f->glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // These fix the order of a quad's corners: the texture's top left, top right, bottom left,
  // bottom right. The corners may lie anywhere in the target, so a sprite can be turned or skewed.
  static const float kU[4] = {0, 1, 0, 1};
  static const float kV[4] = {0, 0, 1, 1};
  for (int i = 0; i < count; ++i) {
    const SpriteQuad& q = quads[i];
    Vertex strip[4];
    for (int k = 0; k < 4; ++k) {
      strip[k] = Vertex{float(q.corners[k].x()) / w * 2 - 1, float(q.corners[k].y()) / h * 2 - 1, 0,
                        kU[k], kV[k]};
    }
    const unsigned int a = q.argb;
    // The tint is a uniform, which holds for a whole draw call, so each quad needs its own upload
    // and draw.
    f->glUniform4f(tint, ((a >> 16) & 0xFF) / 255.0f, ((a >> 8) & 0xFF) / 255.0f,
                   (a & 0xFF) / 255.0f, ((a >> 24) & 0xFF) / 255.0f);
    c->UploadVertices(strip, 4);
    f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  // No other draw here sets the blending, so adding would carry over to whatever is drawn next.
  if (blend == SpriteBlend::AddLight)
    f->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  f->glUseProgram(c->Program() ? c->Program()->Id() : 0);
}

void GLDevice::DrawLineStrip(const QVector<QPointF>& points, unsigned int argb) {
  GLThreadContext* c = context();
  // A strip of fewer than two points has no segment to draw.
  if (!c || !c->target || points.size() < 2)
    return;
  const GLuint program = c->LineProgram();
  if (!program)
    return;
  QOpenGLFunctions_3_3_Core* f = c->F();
  const float w = float(c->target->Size().width());
  const float h = float(c->target->Size().height());
  QVector<Vertex> strip;
  strip.reserve(points.size());
  // Whole pixel coordinates name pixel centres, as the line's callers expect.
  for (const QPointF& p : points) {
    // In a target 100 wide, x = 0 becomes 0.5 / 100 * 2 - 1 = -0.99, the middle of the first
    // pixel; without the half it would lie on the target's edge.
    strip.append(
        Vertex{float((p.x() + 0.5) / w * 2 - 1), float((p.y() + 0.5) / h * 2 - 1), 0, 0, 0});
  }
  const float a = ((argb >> 24) & 0xFF) / 255.0f;
  f->glUseProgram(program);
  // The colour is multiplied by its alpha here, unlike in Clear: 0x80FF0000 gives alpha 128 / 255,
  // about 0.502, and the same value for red.
  f->glUniform4f(f->glGetUniformLocation(program, "Color"), ((argb >> 16) & 0xFF) / 255.0f * a,
                 ((argb >> 8) & 0xFF) / 255.0f * a, (argb & 0xFF) / 255.0f * a, a);
  c->UploadVertices(strip.constData(), strip.size());
  f->glDrawArrays(GL_LINE_STRIP, 0, strip.size());
  useCurrentProgram(c);
}

void GLDevice::EndScene() {
  GLThreadContext* c = context();
  if (!c || !c->target)
    return;
  // Comes after the scene's last draw, so a thread that waits for this texture waits for all of
  // them.
  c->target->MarkWritten();
  c->Attach(GL_DRAW_FRAMEBUFFER, c->SceneFbo(), 0);
  // Ends the scene for this thread: until the next BeginScene, Clear and the draw calls return
  // without doing anything.
  c->target.reset();
}

}  // namespace ZnRender
