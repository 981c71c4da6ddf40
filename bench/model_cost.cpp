/*
 * Opens one context in a default model and times each typical request twice against it, first
 * through the model's Handle and then through a whole service step. Both timings share the same
 * model and context, so state left by one request is there for the next.
 */
#include "bench/model_cost.h"

#include <windows.h>

#include <memory>

#include "bench/measure.h"
#include "bench/service_step.h"
#include "bench/typical_requests.h"
#include "service/model/tablet_model.h"

namespace qor::bench {

std::optional<std::vector<InProcessCost>> MeasureInProcess()
{
    const std::unique_ptr<service::ServiceModel> model = service::model::MakeDefaultModel();
    const std::uint32_t client = GetCurrentProcessId();
    const service::Answer created = model->Handle(ContextCreation(client));
    // The typical requests carry this handle, so nothing can be timed without it.
    const std::uint16_t context = CreatedHandle(created.data);
    if (created.status != kStatusSuccess || context == 0)
        return std::nullopt;

    std::vector<InProcessCost> costs;
    for (const TypicalRequest& typical : TypicalRequests(client, context)) {
        const std::optional<double> modelNs =
            NanosecondsPerCall([&] { return model->Handle(typical.request).status == kStatusSuccess; });
        // Built outside the timed lambda, so its construction does not count.
        ServiceStep step(*model, typical.request);
        const std::optional<double> stepNs = NanosecondsPerCall([&] { return step.Run(); });
        if (!modelNs || !stepNs)
            return std::nullopt;
        costs.push_back({typical.key, typical.what, *modelNs, *stepNs});
    }
    return costs;
}

}  // namespace qor::bench
