#pragma once
// A shared library loaded by path, with its entry points found by name.

#include <QString>

namespace platform::os {

class Library {
public:
    Library() = default;
    // Loads at once; check isLoaded() and errorString().
    explicit Library(const QString &path);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    Library(Library &&other) noexcept;
    Library &operator=(Library &&other) noexcept;

    // A path without "/" is found by the system's library search.
    bool load(const QString &path);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }

    // nullptr when the library is not loaded or has no such entry point.
    void *resolve(const char *name);
    void *resolve(const QString &name);

    template <class F> F function(const char *name)
    {
        return reinterpret_cast<F>(resolve(name));
    }

    QString fileName() const { return fileName_; }
    // The system's text of the last failure, empty after a success.
    QString errorString() const { return error_; }

private:
    void *handle_ = nullptr;
    QString fileName_;
    QString error_;
};

// A path from a setting or a file written on Windows, as a local path: "\" is
// read as "/", and a drive letter is dropped, so "C:\x" and "\x" are both "/x".
QString toLocalPath(const QString &path);

} // namespace platform::os
