// Images written as files.
#include "image_file.h"

#include <unistd.h>

#include <QIODevice>
#include <QImageWriter>
#include <cerrno>

#include "output_file.h"

namespace cuttool {

namespace {

// A device that writes straight to a descriptor and keeps the first error,
// so a failed write is reported with its reason.
class DescriptorDevice : public QIODevice {
  public:
    explicit DescriptorDevice(int fd) : fd_(fd) {}
    bool isSequential() const override { return true; }
    int Error() const { return error_; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        qint64 done = 0;
        while (error_ == 0 && done < length) {
            ssize_t put = ::write(fd_, data + done, static_cast<size_t>(length - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                error_ = errno;
            else if (put == 0)
                error_ = ENOSPC;
            else
                done += put;
        }
        return error_ == 0 ? done : -1;
    }

  private:
    int fd_;
    int error_ = 0;
};

}  // namespace

bool WriteImage(const QImage& image, const std::string& out, const char* format,
                std::string* error) {
    OutputFile output;
    if (!output.Begin(out, error))
        return false;
    DescriptorDevice device(output.Descriptor());
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QImageWriter writer(&device, format);
    bool written = writer.write(image);
    device.close();
    if (device.Error() != 0) {
        *error = WriteErrorText(device.Error());
        return false;
    }
    if (!written) {
        *error = "cannot write the image (" + writer.errorString().toStdString() + ")";
        return false;
    }
    return output.Commit(error);
}

}  // namespace cuttool
