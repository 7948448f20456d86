#include "GLProgram.h"

#include "GLGarbage.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSet>

#include <atomic>

namespace ZnRender {
namespace {

struct LivePrograms {
  QMutex mutex;
  QSet<const GLProgram*> programs;
  std::atomic<quint64> epoch{1};
};

LivePrograms& live() {
  static LivePrograms* l = new LivePrograms;
  return *l;
}

}  // namespace

GLProgram::GLProgram(GLuint id) : id_(id) {
  QMutexLocker lock(&live().mutex);
  live().programs.insert(this);
}

GLProgram::~GLProgram() {
  {
    QMutexLocker lock(&live().mutex);
    live().programs.remove(this);
    live().epoch.fetch_add(1);
  }
  GLGarbage::instance().DeleteProgram(id_);
}

quint64 GLProgram::Epoch() {
  return live().epoch.load();
}

bool GLProgram::IsAlive(const GLProgram* program) {
  QMutexLocker lock(&live().mutex);
  return live().programs.contains(program);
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
  locations_.insert(QByteArray(name), location);
  return location;
}

}  // namespace ZnRender
