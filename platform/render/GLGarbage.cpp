/*
 * Deletes OpenGL textures, programs and syncs at once when the calling thread has a context of the
 * share group current, and otherwise queues their names under one mutex. Collect empties the three
 * queues; GLThreadContext::Current calls it once its context is current, so names left by other
 * threads go with the next rendering. Zero and null names are dropped on entry.
 */
#include "GLGarbage.h"

#include "GLSurfacePool.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>

namespace ZnRender {

// Never destroyed, so objects that die late during exit can still hand their names over.
GLGarbage& GLGarbage::instance() {
  static GLGarbage* garbage = new GLGarbage;
  return *garbage;
}

bool GLGarbage::canDeleteNow() {
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (!current)
    return false;
  QOpenGLContext* root = GLSurfacePool::instance().ShareRoot();
  return root && QOpenGLContext::areSharing(current, root);
}

void GLGarbage::DeleteTexture(GLuint id) {
  if (!id)
    return;
  if (canDeleteNow()) {
    QOpenGLContext::currentContext()->functions()->glDeleteTextures(1, &id);
    return;
  }
  QMutexLocker lock(&mutex_);
  textures_.append(id);
}

void GLGarbage::DeleteProgram(GLuint id) {
  if (!id)
    return;
  if (canDeleteNow()) {
    QOpenGLContext::currentContext()->functions()->glDeleteProgram(id);
    return;
  }
  QMutexLocker lock(&mutex_);
  programs_.append(id);
}

void GLGarbage::DeleteSync(GLsync sync) {
  if (!sync)
    return;
  if (canDeleteNow()) {
    QOpenGLContext::currentContext()->extraFunctions()->glDeleteSync(sync);
    return;
  }
  QMutexLocker lock(&mutex_);
  syncs_.append(sync);
}

void GLGarbage::Collect() {
  QVector<GLuint> textures;
  QVector<GLuint> programs;
  QVector<GLsync> syncs;
  {
    // The lists are swapped out under the lock and deleted after it, so other threads can queue
    // names during the GL calls.
    QMutexLocker lock(&mutex_);
    if (textures_.isEmpty() && programs_.isEmpty() && syncs_.isEmpty())
      return;
    textures.swap(textures_);
    programs.swap(programs_);
    syncs.swap(syncs_);
  }
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (!current)
    return;
  QOpenGLFunctions* f = current->functions();
  if (!textures.isEmpty())
    f->glDeleteTextures(textures.size(), textures.constData());
  for (GLuint program : programs)
    f->glDeleteProgram(program);
  for (GLsync sync : syncs)
    current->extraFunctions()->glDeleteSync(sync);
}

}  // namespace ZnRender
