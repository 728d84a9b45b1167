#pragma once
// The library as the program uses it: loaded by path with dlopen, the
// exports looked up by name.

#include "rtf/RtfDataRec.h"

#include <string>

class KxRtfLibrary {
public:
    KxRtfLibrary();
    ~KxRtfLibrary();
    KxRtfLibrary(const KxRtfLibrary &) = delete;
    KxRtfLibrary &operator=(const KxRtfLibrary &) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string &loadError() const { return error_; }
    void *symbol(const char *name) const;

    int32_t makeRtfDocument(const TRtfDataRec *data) const;
    int32_t test() const;

    static std::string path();

private:
    void *handle_ = nullptr;
    std::string error_;
    TKxRtfMakeRtfDocument make_ = nullptr;
    TKxRtfTest test_ = nullptr;
};
