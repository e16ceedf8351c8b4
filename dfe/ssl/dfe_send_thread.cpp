#include "dfe/ssl/dfe_send_thread.h"

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

std::shared_ptr<TDFeSendThread> TDFeSendThread::Start(TDFeSSL* dfeSSL, TSSLHttpLib httpLib,
                                                      const std::string& conteudoXML,
                                                      const std::string& url,
                                                      const std::string& soapAction,
                                                      const std::string& mimeType) {
  if (dfeSSL == nullptr || conteudoXML.empty() || url.empty())
    throw EFiscDFeException("TDFeSendThread, parâmetros inválidos");
  // Everything the worker needs from the gateway is taken here, on the
  // caller's thread: the gateway may change or replace its settings and
  // back ends while the worker runs.
  std::unique_ptr<TDFeSSLHttpClass> http = TDFeSSL::CriarHttpClass(*dfeSSL, httpLib);
  http->FixarConfiguracao(TDFeHttpConfig::DoGateway(*dfeSSL));
  std::shared_ptr<TDFeSendThread> worker(
      new TDFeSendThread(std::move(http), dfeSSL->FHttpSendCriticalSection, conteudoXML, url,
                         soapAction, mimeType));
  worker->FThread = std::thread([raw = worker.get()] { raw->Run(); });
  return worker;
}

TDFeSendThread::TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> http,
                               std::shared_ptr<std::mutex> sendLock, std::string conteudoXML,
                               std::string url, std::string soapAction, std::string mimeType)
    : FSSLHttp(std::move(http)),
      FHttpSendCriticalSection(std::move(sendLock)),
      FConteudoXML(std::move(conteudoXML)),
      FURL(std::move(url)),
      FSoapAction(std::move(soapAction)),
      FMimeType(std::move(mimeType)) {}

TDFeSendThread::~TDFeSendThread() {
  Abort();
  Join();
}

void TDFeSendThread::Run() {
  {
    std::lock_guard guard(FResultLock);
    FResponse.clear();
    FExceptMessage.clear();
  }
  std::string response, error;
  try {
    std::lock_guard send(*FHttpSendCriticalSection);
    // A worker given up while it waited for the lock sends nothing. (An abort
    // that comes after this check stops the transport, which stays aborted.)
    if (!Abandonado()) {
      // No Authorization header; the status is always checked.
      response = FSSLHttp->Enviar(FConteudoXML, FURL, FSoapAction, FMimeType, {}, true);
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::lock_guard guard(FResultLock);
  FResponse = std::move(response);
  FExceptMessage = std::move(error);
  FHttpDone = true;
  FTerminated = true;
}

bool TDFeSendThread::Abandonado() const {
  std::lock_guard guard(FResultLock);
  return FHttpDone;
}

bool TDFeSendThread::Done() const {
  std::lock_guard guard(FResultLock);
  return FTerminated || !FResponse.empty() || !FExceptMessage.empty();
}

std::string TDFeSendThread::Response() const {
  std::lock_guard guard(FResultLock);
  return FResponse;
}

std::string TDFeSendThread::ExceptMessage() const {
  std::lock_guard guard(FResultLock);
  return FExceptMessage;
}

void TDFeSendThread::Abort() {
  bool cancel = false;
  {
    std::lock_guard guard(FResultLock);
    if (!FHttpDone) {
      FHttpDone = true;
      cancel = true;
    }
  }
  // Abortar is the one transport operation meant for another thread.
  if (cancel) FSSLHttp->Abortar();
}

void TDFeSendThread::Join() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

}  // namespace quenlo
