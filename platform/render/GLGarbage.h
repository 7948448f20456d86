#pragma once

#include <QMutex>
#include <QVector>

#include <QtGui/qopengl.h>

namespace ZnRender {

// GL names of the share group whose owners went away on a thread without a
// current context of the group; the next thread that renders deletes them.
class GLGarbage {
 public:
  static GLGarbage& instance();

  // Deletes at once when a context of the share group is current on this
  // thread, else later.
  void DeleteTexture(GLuint id);
  void DeleteProgram(GLuint id);
  void DeleteSync(GLsync sync);
  // Deletes what is waiting; a context of the group must be current.
  void Collect();

 private:
  GLGarbage() = default;
  static bool canDeleteNow();

  QMutex mutex_;
  QVector<GLuint> textures_;
  QVector<GLuint> programs_;
  QVector<GLsync> syncs_;
};

}  // namespace ZnRender
