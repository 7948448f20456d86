#pragma once

#include "RenderDevice.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <QtGui/qopengl.h>

namespace ZnRender {

// A linked program of the share group with its uniform locations looked up
// by name once.
class GLProgram : public ShaderProgram {
 public:
  explicit GLProgram(GLuint id);
  ~GLProgram() override;

  // Contexts keep a plain pointer to their current program; they check it
  // against the live programs whenever one was destroyed since.
  static quint64 Epoch();
  static bool IsAlive(const GLProgram* program);

  GLuint Id() const { return id_; }
  // -1 when the program has no active uniform of that name.
  GLint Location(const char* name);

 private:
  GLuint id_;
  QMutex mutex_;
  QHash<QByteArray, GLint> locations_;
};

}  // namespace ZnRender
