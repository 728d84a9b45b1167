/*
 * Wraps dlopen, dlsym and dlclose in a movable owner of one library handle. load and resolve
 * record the dynamic loader's text of the last failure in error_. A load, like the destructor,
 * first closes any library already held, so one object holds at most one.
 */
#include "platform/os/Library.h"

#include <QFile>

#include <dlfcn.h>
#include <utility>

namespace platform::os {

namespace {

QString lastDlError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

Library::Library(const QString &path) { load(path); }

Library::~Library() { unload(); }

// The source is left without a handle, so its destructor closes nothing.
Library::Library(Library &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      fileName_(std::move(other.fileName_)),
      error_(std::move(other.error_))
{
}

Library &Library::operator=(Library &&other) noexcept
{
    // A self-move is skipped; otherwise the held library is closed before the other's is taken
    // over.
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        fileName_ = std::move(other.fileName_);
        error_ = std::move(other.error_);
    }
    return *this;
}

// RTLD_NODELETE keeps the code mapped after dlclose: a library that uses Qt
// leaves behind metatypes and statics that Qt may still touch.
bool Library::load(const QString &path)
{
    unload();
    fileName_ = path;
    // Clears dlerror so that a message left by an earlier call is not reported as this one's;
    // unload and resolve do the same.
    dlerror();
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NODELETE);
    error_ = handle_ ? QString() : lastDlError();
    return handle_ != nullptr;
}

void Library::unload()
{
    if (!handle_)
        return;
    dlerror();
    // A failed dlclose still forgets the handle, and its text stays in error_.
    error_ = dlclose(handle_) == 0 ? QString() : lastDlError();
    handle_ = nullptr;
}

void *Library::resolve(const char *name)
{
    if (!handle_) {
        error_ = QStringLiteral("Biblioteka nie jest załadowana.");
        return nullptr;
    }
    dlerror();
    void *symbol = dlsym(handle_, name);
    error_ = symbol ? QString() : lastDlError();
    return symbol;
}

void *Library::resolve(const QString &name)
{
    return resolve(name.toUtf8().constData());
}

static bool hasDriveLetter(const QString &path)
{
    if (path.size() < 2 || path[1] != QLatin1Char(':'))
        return false;
    const char16_t c = path[0].unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString toLocalPath(const QString &path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:x" also becomes "/x"; "\\srv\x" has no drive letter and becomes "//srv/x".
    if (hasDriveLetter(local)) {
        local.remove(0, 2);
        if (!local.startsWith(QLatin1Char('/')))
            local.prepend(QLatin1Char('/'));
    }
    return local;
}

} // namespace platform::os
