/*
 * Reads and writes memos in an FPT file. Its 512-byte header holds, big-endian, the next free
 * block in bytes 0–3 and the block size in bytes 6–7. Each memo starts on a block boundary with an
 * 8-byte head (type, then length) followed by its data, and its byte offset is block number times
 * block size. Write goes through the undo journal: it reuses the old blocks when the memo still
 * fits, otherwise it appends at NextFreeBlock and advances the header's pointer.
 */
#include "platform/db/memo_file.h"

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
namespace {

std::uint32_t Be32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void PutBe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
constexpr std::uint32_t kHeaderSize = 512;

}  // namespace

MemoFile::MemoFile(const std::string& path, BinaryFile::Mode mode) : file_(path, mode) {}

std::unique_ptr<MemoFile> MemoFile::Open(const std::string& path, bool writable) {
  std::unique_ptr<MemoFile> memo(
      new MemoFile(path, writable ? BinaryFile::Mode::ReadWrite : BinaryFile::Mode::ReadOnly));
  unsigned char head[8];
  if (memo->file_.ReadSomeAt(0, head, sizeof head) != sizeof head)
    throw DbError("Arquivo memo danificado: " + path + ": cabeçalho incompleto");
  memo->blockSize_ = static_cast<std::uint32_t>((head[6] << 8) | head[7]);
  if (memo->blockSize_ == 0)
    throw DbError("Arquivo memo danificado: " + path + ": tamanho de bloco 0");
  return memo;
}

std::unique_ptr<MemoFile> MemoFile::Create(const std::string& path, std::uint32_t blockSize) {
  if (blockSize == 0 || blockSize > 0xFFFF) throw DbError("Tamanho de bloco de memo inválido: " + path);
  std::unique_ptr<MemoFile> memo(new MemoFile(path, BinaryFile::Mode::Create));
  memo->blockSize_ = blockSize;
  std::string head(kHeaderSize, '\0');
  // The first free block is the first one past the header: 512/64 gives 8, and a block size of
  // 1000 gives 1.
  PutBe32(head.data(), (kHeaderSize + blockSize - 1) / blockSize);
  head[6] = static_cast<char>(blockSize >> 8);
  head[7] = static_cast<char>(blockSize & 0xFF);
  memo->file_.WriteAt(0, head.data(), head.size());
  return memo;
}

std::uint32_t MemoFile::NextFreeBlock() const {
  unsigned char head[4];
  file_.ReadAt(0, head, sizeof head);
  std::uint32_t next = Be32(head);
  // Never hand out blocks inside the header or before the file's end.
  const std::uint32_t first = BlocksFor(kHeaderSize);
  const std::uint32_t end = BlocksFor(file_.Size());
  // For example, a header saying 10 in a 1000-byte file of 64-byte blocks gives 16, so a stale
  // pointer can't lead to overwriting stored memos.
  return std::max({next, first, end});
}

MemoFile::Memo MemoFile::Read(std::uint32_t block) const {
  const std::uint64_t size = file_.Size();
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * blockSize_;
  // An offset below 512 would read the header as a memo. The 8-byte head must lie inside the file
  // before its length is trusted.
  if (offset < kHeaderSize || offset + 8 > size)
    throw DbError("Arquivo memo danificado: " + Path() + ": bloco " + std::to_string(block) +
                  " fora do arquivo");
  unsigned char head[8];
  file_.ReadAt(offset, head, sizeof head);
  Memo memo;
  memo.type = Be32(head);
  const std::uint32_t length = Be32(head + 4);
  if (offset + 8 + length > size)
    throw DbError("Arquivo memo danificado: " + Path() + ": memo do bloco " + std::to_string(block) +
                  " com " + std::to_string(length) + " bytes passa do fim do arquivo");
  memo.data.resize(length);
  if (length > 0) file_.ReadAt(offset + 8, memo.data.data(), length);
  return memo;
}

std::uint32_t MemoFile::Write(std::uint32_t oldBlock, std::uint32_t type, std::string_view data,
                              UndoJournal& journal) {
  const std::uint64_t needed = 8 + static_cast<std::uint64_t>(data.size());
  if (needed > 0xFFFFFFFFull) throw DbError("Memo grande demais para " + Path());
  std::string bytes(8, '\0');
  PutBe32(bytes.data(), type);
  PutBe32(bytes.data() + 4, static_cast<std::uint32_t>(data.size()));
  bytes.append(data);

  if (oldBlock != 0) {
    // Reuse the old blocks when the new memo fits in them.
    try {
      const Memo old = Read(oldBlock);
      // Block counts include the 8-byte head. An old 100-byte memo takes 2 blocks of 64, so a new
      // memo of up to 120 bytes is written in place, unpadded.
      if (BlocksFor(needed) <= BlocksFor(8 + old.data.size())) {
        journal.Write(file_, static_cast<std::uint64_t>(oldBlock) * blockSize_, bytes);
        return oldBlock;
      }
    } catch (const DbError&) {
      // A damaged old pointer: write the memo anew.
    }
  }
  const std::uint32_t block = NextFreeBlock();
  const std::uint32_t blocks = BlocksFor(needed);
  // block + blocks becomes the header's next-free pointer, which must fit in 32 bits.
  if (static_cast<std::uint64_t>(block) + blocks > 0xFFFFFFFFull)
    throw DbError("Arquivo memo cheio: " + Path());
  // Pad to whole blocks so the next memo starts on a block boundary.
  bytes.resize(static_cast<std::size_t>(blocks) * blockSize_, '\0');
  journal.Write(file_, static_cast<std::uint64_t>(block) * blockSize_, bytes);
  char head[4];
  PutBe32(head, block + blocks);
  // The header pointer moves only after the data has been written, and both writes go through the
  // journal.
  journal.Write(file_, 0, std::string_view(head, 4));
  return block;
}

}  // namespace quenlo::platform::db
