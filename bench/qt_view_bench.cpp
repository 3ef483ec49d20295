// The Qt debugger's view widget on the offscreen platform: paints per second
// of a 200 by 60 disassembly view, and as the counter "ratio" the time of a
// reference paint of the same 60 lines, one drawText per line in one colour,
// over the time of the view's paint (1 means as fast as plain text).
#include "z80_test_system.h"

#include "debuggerview.h"

#include "debug/dvdisasm.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

QApplication &application()
{
	static int argc = 1;
	static char name[] = "vexo";
	static char *argv[] = { name, nullptr };
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	static QApplication app(argc, argv);
	return app;
}

void BM_QtViewPaint(benchmark::State &state)
{
	application();
	emu_test::dbg::z80_test_system system;
	DebuggerView view(VIEW_TYPE_DISASSEMBLY, &system.machine(), nullptr);
	static_cast<debug_view_disasm &>(*view.view()).set_expression("curpc");
	const QFontMetrics fm(view.font());
	const double charWidth = fm.horizontalAdvance(QString(100, QLatin1Char('_'))) / 100.0;
	const int lineHeight = std::max(fm.lineSpacing(), 1);
	view.resize(int(std::ceil(200 * charWidth)), 60 * lineHeight);
	QImage target(view.size(), QImage::Format_RGB32);
	view.render(&target);

	// the same cells as 60 plain lines
	const debug_view_xy size = view.view()->visible_size();
	std::vector<QString> lines;
	for (int row = 0; row < size.y; ++row)
	{
		QString line;
		for (int col = 0; col < size.x; ++col)
			line += QChar(view.view()->viewdata()[row * size.x + col].byte);
		lines.push_back(line);
	}
	const auto reference = [&] ()
	{
		QPainter painter(&target);
		painter.fillRect(target.rect(), Qt::white);
		painter.setFont(view.font());
		painter.setPen(Qt::black);
		for (int row = 0; row < int(lines.size()); ++row)
			painter.drawText(0, int(row * lineHeight + 0.8 * lineHeight), lines[row]);
	};
	constexpr int REFERENCE_RUNS = 50;
	reference();
	const auto refStart = std::chrono::steady_clock::now();
	for (int i = 0; i < REFERENCE_RUNS; ++i)
		reference();
	const double refSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - refStart).count() / REFERENCE_RUNS;

	std::int64_t paints = 0;
	const auto viewStart = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		view.render(&target);
		++paints;
	}
	const double viewSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - viewStart).count() / double(std::max<std::int64_t>(paints, 1));
	state.counters["ratio"] = refSeconds / viewSeconds;
	state.counters["columns"] = size.x;
	state.counters["rows"] = size.y;
	state.SetItemsProcessed(paints);
}
BENCHMARK(BM_QtViewPaint)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
