#include "platform/db/index/cdx_index.h"

#include "platform/db/db_error.h"

namespace quenlo::platform::db {

class CdxFile {
 public:
  std::string path;
  std::vector<CdxTagInfo> tags;
};

CdxIndex::CdxIndex(std::unique_ptr<CdxFile> file) : file_(std::move(file)) {}
CdxIndex::~CdxIndex() = default;
std::unique_ptr<CdxIndex> CdxIndex::Open(const std::string& path, bool) { throw DbError("CDX not implemented yet: " + path); }
std::unique_ptr<CdxIndex> CdxIndex::Create(const std::string& path, const std::vector<CdxTagDefinition>&,
                                           const std::vector<FieldInfo>&) {
  throw DbError("CDX not implemented yet: " + path);
}
const std::string& CdxIndex::Path() const { return file_->path; }
const std::vector<CdxTagInfo>& CdxIndex::Tags() const { return file_->tags; }
int CdxIndex::TagNumber(std::string_view) const { return -1; }
std::vector<std::tuple<std::string, std::string, std::string>> CdxIndex::Unusable(const std::vector<FieldInfo>&) const { return {}; }
std::optional<std::string> CdxIndex::KeyFor(int, const RecordView&) const { return std::nullopt; }
std::string CdxIndex::SearchKey(int, const XValue&) const { return {}; }
void CdxIndex::Cursor::Next() { valid_ = false; }
CdxIndex::Cursor CdxIndex::SeekFirst(int, std::string_view, bool) const { return {}; }
CdxIndex::Cursor CdxIndex::First(int) const { return {}; }
void CdxIndex::BeginUpdate() {}
void CdxIndex::Insert(int, std::string_view, std::uint32_t) {}
void CdxIndex::Remove(int, std::string_view, std::uint32_t) {}
void CdxIndex::Commit() {}
void CdxIndex::Rollback() {}
bool CdxIndex::InUpdate() const { return false; }
void CdxIndex::Rebuild(std::uint32_t, const std::function<const RecordView&(std::uint32_t)>&) {}
void CdxIndex::Verify() const {}

}  // namespace quenlo::platform::db
