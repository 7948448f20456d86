#pragma once

#include "RenderDevice.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <QtGui/qopengl.h>

#include <memory>

namespace ZnRender {

// A linked program of the share group with its uniform locations looked up
// by name once. Always owned by a shared pointer: contexts refer to their
// current program weakly, so a program destroyed meanwhile reads as none.
class GLProgram : public ShaderProgram, public std::enable_shared_from_this<GLProgram> {
 public:
  explicit GLProgram(GLuint id);
  ~GLProgram() override;

  GLuint Id() const { return id_; }
  // -1 when the program has no active uniform of that name.
  GLint Location(const char* name);

 private:
  GLuint id_;
  QMutex mutex_;  // guards locations_: devices on several threads share a program
  QHash<QByteArray, GLint> locations_;
};

}  // namespace ZnRender
