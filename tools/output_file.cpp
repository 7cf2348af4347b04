#include "tools/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tool {
namespace {

// The temporary name: the target's own name, hidden, with a unique suffix,
// so that rename stays within one file system.
std::string TempTemplate(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

// mkstemp makes the file private; a finished picture gets the permissions
// any new file would get.
void UsualPermissions(int fd) {
    // The mask is read once: reading it means setting it, which must not
    // race with files that other threads of a batch create.
    static const mode_t mask = [] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    fchmod(fd, 0666 & ~mask);
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(std::string& error) {
    if (path.empty() || path.back() == '/') {
        error = "not a file name";
        return false;
    }
    std::string name = TempTemplate(path);
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    tempPath = buffer.data();
    UsualPermissions(fd);
    stream = fdopen(fd, "wb");
    if (!stream) {
        error = std::string("cannot create: ") + std::strerror(errno);
        close(fd);
        std::remove(tempPath.c_str());
        tempPath.clear();
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (!stream) {
        error = "output not open";
        return false;
    }
    const bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const int savedErrno = errno;
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    if (!written || !closed) {
        error = std::string("cannot write: ") + std::strerror(written ? errno : savedErrno);
        Discard();
        return false;
    }
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = std::string("cannot put the file in place: ") + std::strerror(errno);
        Discard();
        return false;
    }
    tempPath.clear();
    return true;
}

void OutputFile::Discard() {
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    if (!tempPath.empty()) {
        std::remove(tempPath.c_str());
        tempPath.clear();
    }
}

}  // namespace tool
