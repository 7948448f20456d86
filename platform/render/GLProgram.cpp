/*
 * Caches uniform locations per program and leaves the program name to GLGarbage on destruction,
 * since the last owner may let go on a thread without a context.
 */
#include "GLProgram.h"

#include "GLGarbage.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace ZnRender {

GLProgram::GLProgram(GLuint id) : id_(id) {}

GLProgram::~GLProgram() {
  GLGarbage::instance().DeleteProgram(id_);
}

GLint GLProgram::Location(const char* name) {
  QMutexLocker lock(&mutex_);
  const QByteArray key = QByteArray::fromRawData(name, int(qstrlen(name)));
  auto it = locations_.constFind(key);
  if (it != locations_.constEnd())
    return it.value();
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context)
    return -1;
  const GLint location = context->functions()->glGetUniformLocation(id_, name);
  // Stores a deep copy of the name, because key only borrows the caller's buffer.
  locations_.insert(QByteArray(name), location);
  return location;
}

}  // namespace ZnRender
