/*
 * Seals text with a key read from disk and opens it again. Protect fetches the key through
 * loadKey, has encrypt build nonce, ciphertext and tag in one buffer, and puts the prefix before
 * its Base64 form; Reveal undoes these steps in reverse. No key stays in memory between calls: a
 * call that needs it reads the key file again and wipes its copy. Both calls clear their out
 * argument first and fill it only after the last check, so false goes with an empty result.
 */
#include "Secrets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace ZnPlatform {
namespace {

constexpr int kKeyBytes = 32;    // AES-256
constexpr int kNonceBytes = 12;  // the GCM standard nonce
// A sealed value is nonce, ciphertext, tag, so it is 12 + 16 = 28 bytes longer than the clear
// text: a 2-byte password gives 30 bytes, or 40 Base64 characters.
constexpr int kTagBytes = 16;
const char kPrefix[] = "ZNSEC1:";

// A key that is wiped when it leaves scope.
struct Key {
  unsigned char bytes[kKeyBytes];
  // OPENSSL_cleanse is used because a plain memset on an object about to die may be optimized
  // away.
  ~Key() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
};

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

bool readAll(int fd, unsigned char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    // End of file before size bytes counts as failure, so true means the buffer is full.
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

bool writeAll(int fd, const unsigned char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

bool readKeyFile(const QByteArray& path, Key* key) {
  // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  struct stat st {};
  // The checks run on the open descriptor, so they describe the very file that is read; any length
  // but 32 bytes is refused.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kKeyBytes &&
                  readAll(fd, key->bytes, kKeyBytes);
  ::close(fd);
  return ok;
}

// Writes a fresh key into a private temporary file and links it into place,
// so a concurrent reader never sees a half-written key and two processes
// racing to create it agree on one.
bool createKeyFile(const QByteArray& path) {
  Key key;
  if (RAND_bytes(key.bytes, kKeyBytes) != 1)
    return false;
  // The temporary sits beside the final path because a hard link cannot cross file systems.
  QByteArray temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0)
    return false;
  // The key is synced to disk before link gives it its final name.
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key.bytes, kKeyBytes) &&
            ::fsync(fd) == 0;
  ::close(fd);
  if (ok && ::link(temp.constData(), path.constData()) != 0) {
    // An existing key wins; otherwise the file system may lack hard links.
    ok = errno == EEXIST;
    if (!ok) {
      const int direct =
          ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
      if (direct >= 0) {
        ok = writeAll(direct, key.bytes, kKeyBytes) && ::fsync(direct) == 0;
        ::close(direct);
        // A partial file left here would fail the length check in readKeyFile and, by existing,
        // block later attempts to create a key.
        if (!ok)
          ::unlink(path.constData());
      } else {
        ok = errno == EEXIST;
      }
    }
  }
  ::unlink(temp.constData());
  return ok;
}

// Only protecting makes a key: opening a value with no key file cannot succeed.
bool loadKey(Key* key, bool create) {
  const QString path = Secrets::KeyFilePath();
  const QByteArray nativePath = QFile::encodeName(path);
  if (readKeyFile(nativePath, key))
    return true;
  if (!create)
    return false;
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir))
    return false;
  ::chmod(QFile::encodeName(dir).constData(), S_IRWXU);
  if (!createKeyFile(nativePath))
    return false;
  // Read back from disk, since createKeyFile also succeeds when another process's key won.
  return readKeyFile(nativePath, key);
}

bool encrypt(const Key& key, const QByteArray& clear, QByteArray* sealed) {
  QByteArray out(kNonceBytes + clear.size() + kTagBytes, Qt::Uninitialized);
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  // GCM must not see the same nonce twice under one key, so each call draws a new one and stores
  // it in front.
  if (RAND_bytes(bytes, kNonceBytes) != 1)
    return false;
  CipherPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx)
    return false;
  int len = 0;
  int total = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, bytes) != 1)
    return false;
  if (EVP_EncryptUpdate(ctx.get(), bytes + kNonceBytes, &len,
                        reinterpret_cast<const unsigned char*>(clear.constData()),
                        clear.size()) != 1) {
    return false;
  }
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), bytes + kNonceBytes + total, &len) != 1)
    return false;
  total += len;
  // The tag exists only after EncryptFinal, and goes right behind the ciphertext.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                          bytes + kNonceBytes + total) != 1)
    return false;
  *sealed = out;
  return true;
}

bool decrypt(const Key& key, const QByteArray& sealed, QByteArray* clear) {
  // Keeps cipherBytes from going negative; exactly 28 bytes means an empty ciphertext and passes
  // on.
  if (sealed.size() < kNonceBytes + kTagBytes)
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.constData());
  const int cipherBytes = sealed.size() - kNonceBytes - kTagBytes;
  QByteArray out(cipherBytes, Qt::Uninitialized);
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  CipherPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx)
    return false;
  int len = 0;
  int total = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, bytes) != 1)
    return false;
  if (EVP_DecryptUpdate(ctx.get(), outBytes, &len, bytes + kNonceBytes, cipherBytes) != 1)
    return false;
  total = len;
  unsigned char tag[kTagBytes];
  memcpy(tag, bytes + kNonceBytes + cipherBytes, kTagBytes);
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) != 1)
    return false;
  // The tag check: a wrong key or a changed text fails here.
  if (EVP_DecryptFinal_ex(ctx.get(), outBytes + total, &len) != 1) {
    // DecryptUpdate has already written unverified clear text, so it is wiped before the failure
    // is reported.
    OPENSSL_cleanse(outBytes, size_t(out.size()));
    return false;
  }
  total += len;
  out.truncate(total);
  *clear = out;
  return true;
}

}  // namespace

QString Secrets::Prefix() {
  return QString::fromLatin1(kPrefix);
}

QString Secrets::KeyFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/ZnCG/secret.key");
}

bool Secrets::IsProtected(const QString& stored) {
  return stored.startsWith(QLatin1String(kPrefix));
}

bool Secrets::Protect(const QString& clear, QString* out) {
  out->clear();
  // Returns before loadKey, so an empty value creates no key file.
  if (clear.isEmpty())
    return true;
  Key key;
  if (!loadKey(&key, true))
    return false;
  QByteArray sealed;
  QByteArray clearBytes = clear.toUtf8();
  const bool ok = encrypt(key, clearBytes, &sealed);
  // Wiped before ok is looked at, so that the failure path is covered too.
  OPENSSL_cleanse(clearBytes.data(), size_t(clearBytes.size()));
  if (!ok)
    return false;
  *out = Prefix() + QString::fromLatin1(sealed.toBase64());
  return true;
}

bool Secrets::Reveal(const QString& stored, QString* out) {
  out->clear();
  if (!IsProtected(stored)) {
    *out = stored;
    return true;
  }
  // sizeof counts the terminating zero, hence the minus 1: 7 characters are skipped.
  const QByteArray encoded = stored.mid(int(sizeof(kPrefix)) - 1).toLatin1();
  const auto decoded =
      QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded)
    return false;
  Key key;
  if (!loadKey(&key, false))
    return false;
  QByteArray clear;
  if (!decrypt(key, *decoded, &clear))
    return false;
  *out = QString::fromUtf8(clear);
  OPENSSL_cleanse(clear.data(), size_t(clear.size()));
  return true;
}

}  // namespace ZnPlatform
