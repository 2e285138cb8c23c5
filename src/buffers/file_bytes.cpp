#include "buffers/file_bytes.h"

#include <cstdio>
#include <memory>
#include <system_error>

FileRead readFileBytes(const std::filesystem::path& path, std::string& content) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return FileRead::CannotOpen;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return FileRead::CannotOpen;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, n);
    return std::ferror(file.get()) ? FileRead::CannotRead : FileRead::Read;
}
