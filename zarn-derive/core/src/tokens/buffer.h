// A growable array of trivially copyable values (tokens, records, offsets):
// the part of std::vector the core uses, in a header that includes nothing
// heavier than <cstring>. Elements are copied with memcpy and the storage
// moved as realloc would (see tokens/scratch.h for where it comes from), so
// the class has no per-element constructors, and growing is one call that is
// not a template.
#ifndef ZARN_TOKENS_BUFFER_H_
#define ZARN_TOKENS_BUFFER_H_

#include <cstddef>
#include <cstring>

namespace zarn::tokens {

// Makes room for at least `need` elements of `elem` bytes in `data`, which
// has room for `*cap`: at least doubles the room, updates `*cap` and returns
// the storage, moved with its contents (the old is released). Throws
// std::bad_alloc when memory runs out, leaving `data` as it was.
void* buffer_grow(void* data, std::size_t* cap, std::size_t need,
                  std::size_t elem);
void buffer_free(void* data);

// Value semantics as std::vector: a copy owns a copy of the elements, a
// moved-from buffer is empty. Pointers into a buffer stay valid until it
// grows. T must be trivially copyable and default-constructible.
template <class T>
class Buffer {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Buffer() = default;
  Buffer(const Buffer& other) { append(other.begin(), other.end()); }
  Buffer(Buffer&& other) noexcept
      : data_(other.data_), size_(other.size_), cap_(other.cap_) {
    other.data_ = nullptr;
    other.size_ = other.cap_ = 0;
  }
  Buffer& operator=(const Buffer& other) {
    if (this != &other) {
      size_ = 0;
      append(other.begin(), other.end());
    }
    return *this;
  }
  Buffer& operator=(Buffer&& other) noexcept {
    T* data = data_;
    std::size_t cap = cap_;
    data_ = other.data_;
    size_ = other.size_;
    cap_ = other.cap_;
    other.data_ = data;  // Freed with `other`.
    other.size_ = 0;
    other.cap_ = cap;
    return *this;
  }
  ~Buffer() { buffer_free(data_); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(std::size_t n) {
    if (n > cap_) grow(n);
  }
  void push_back(const T& value) {
    if (size_ == cap_) {
      T copy = value;  // `value` may be an element of this buffer.
      grow(size_ + 1);
      data_[size_++] = copy;
    } else {
      data_[size_++] = value;
    }
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  // New elements are value-initialised, as std::vector's are.
  void resize(std::size_t n) {
    reserve(n);
    for (std::size_t i = size_; i < n; ++i) data_[i] = T{};
    size_ = n;
  }
  // Makes the buffer `n` elements longer and returns the first new one. The
  // new elements are uninitialised: the caller writes each before reading it.
  T* extend(std::size_t n) {
    reserve(size_ + n);
    T* const first = data_ + size_;
    size_ += n;
    return first;
  }
  // Appends [first, last), which must not lie inside this buffer.
  void append(const T* first, const T* last) {
    std::size_t n = static_cast<std::size_t>(last - first);
    if (n == 0) return;
    reserve(size_ + n);
    std::memcpy(static_cast<void*>(data_ + size_), first, n * sizeof(T));
    size_ += n;
  }
  // Removes the element at `pos`, moving the later ones down.
  T* erase(T* pos) {
    std::memmove(static_cast<void*>(pos), pos + 1,
                 static_cast<std::size_t>(end() - pos - 1) * sizeof(T));
    --size_;
    return pos;
  }

  bool operator==(const Buffer& other) const {
    if (size_ != other.size_) return false;
    for (std::size_t i = 0; i < size_; ++i) {
      if (!(data_[i] == other.data_[i])) return false;
    }
    return true;
  }

 private:
  void grow(std::size_t need) {
    data_ = static_cast<T*>(buffer_grow(data_, &cap_, need, sizeof(T)));
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_BUFFER_H_
