#pragma once
// The library's growable, copyable arrays: a copy is an independent array with
// equal elements, which std::vector gives as it stands.

#include <string>
#include <vector>

template <class T>
using CKxArray = std::vector<T>;

// Full paths of the pictures that go in place of one bookmark.
using CPictureArray = CKxArray<std::string>;
