/*
 * Loads the library from the build's binary directory with dlopen and resolves both exports once,
 * in the constructor. A failed load keeps dlerror's text for loadError() and leaves the handle and
 * pointers null. The destructor closes only a handle that was opened.
 */
#include "KxRtfLibrary.h"

#include <dlfcn.h>

KxRtfLibrary::KxRtfLibrary()
{
    // As the program loads it: the code stays mapped after dlclose.
    handle_ = dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        error_ = dlerror();
        return;
    }
    make_ = reinterpret_cast<TKxRtfMakeRtfDocument>(symbol("KxRtfMakeRtfDocument"));
    test_ = reinterpret_cast<TKxRtfTest>(symbol("KxRtfTest"));
}

KxRtfLibrary::~KxRtfLibrary()
{
    if (handle_)
        dlclose(handle_);
}

std::string KxRtfLibrary::path() { return std::string(ROLVANA_BIN_DIR) + "/libKxRtf.so"; }

void *KxRtfLibrary::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// The first argument is always passed as null.
int32_t KxRtfLibrary::makeRtfDocument(const TRtfDataRec *data) const { return make_(nullptr, data); }

int32_t KxRtfLibrary::test() const { return test_(); }
