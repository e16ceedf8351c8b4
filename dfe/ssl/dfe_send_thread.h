#pragma once
// A send on a worker thread of its own, so the caller can give up at a
// deadline. The worker uses its own transport, never the gateway's, with a
// copy of the gateway's settings and client certificate taken when it is
// created, and holds the gateway's send lock for its request.
//
// Ownership is shared: the caller and the gateway's list of abandoned
// workers hold it by shared_ptr; the gateway aborts and joins abandoned
// workers when it is destroyed, so a worker never outlives its gateway.
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dfe/enums.h"

namespace quenlo {

class TDFeSSL;
class TDFeSSLHttpClass;

class TDFeSendThread {
 public:
  // Raises "TDFeSendThread, parâmetros inválidos" for a missing gateway, an
  // empty document or an empty URL. Starts at once.
  static std::shared_ptr<TDFeSendThread> Start(TDFeSSL* dfeSSL, TSSLHttpLib httpLib,
                                               const std::string& conteudoXML,
                                               const std::string& url,
                                               const std::string& soapAction,
                                               const std::string& mimeType);
  ~TDFeSendThread();  // aborts a running request and joins
  TDFeSendThread(const TDFeSendThread&) = delete;
  TDFeSendThread& operator=(const TDFeSendThread&) = delete;

  bool Done() const;
  std::string Response() const;
  std::string ExceptMessage() const;
  // Gives up on the request: cancels the transport unless the send is done.
  // A worker given up before its request started (waiting for the gateway's
  // lock) never sends it.
  void Abort();
  // Waits for the run to end.
  void Join();

 private:
  TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> http, std::shared_ptr<std::mutex> sendLock,
                 std::string conteudoXML, std::string url, std::string soapAction,
                 std::string mimeType);
  void Run();
  bool Abandonado() const;  // given up before the send ended

  std::unique_ptr<TDFeSSLHttpClass> FSSLHttp;
  std::shared_ptr<std::mutex> FHttpSendCriticalSection;
  std::string FConteudoXML;
  std::string FURL;
  std::string FSoapAction;
  std::string FMimeType;
  mutable std::mutex FResultLock;  // guards everything below
  std::string FResponse;
  bool FHttpDone = false;  // the send has ended or was given up
  std::string FExceptMessage;
  bool FTerminated = false;
  std::thread FThread;
};

}  // namespace quenlo
