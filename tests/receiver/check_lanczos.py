"""The picon resampler against Pillow's LANCZOS: two pictures (a smooth one and one with hard
edges and noise), scaled down and up, compared per pixel within a small tolerance."""
import os
import random
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("Pillow is missing")
    sys.exit(77)

TOOL = sys.argv[1]
MAX_DIFF = 2        # per channel, anywhere
MEAN_DIFF = 0.25    # per channel, averaged


def smooth(w, h):
    img = Image.new("RGB", (w, h))
    img.putdata([((x * 255) // w, (y * 255) // h, ((x + y) * 3) % 256) for y in range(h) for x in range(w)])
    return img


def edges(w, h):
    rnd = random.Random(7)
    img = Image.new("RGB", (w, h))
    px = []
    for y in range(h):
        for x in range(w):
            if (x // 37 + y // 23) % 2:
                px.append((250, 20, 20))
            else:
                px.append((rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)))
    img.putdata(px)
    return img


def compare(name, img, size, tmp):
    src = os.path.join(tmp, name + ".png")
    out = os.path.join(tmp, name + "-out.png")
    img.save(src)
    subprocess.run([TOOL, src, out, str(size[0]), str(size[1])], check=True)
    ours = Image.open(out).convert("RGB")
    ref = img.resize(size, Image.LANCZOS)
    if ours.size != ref.size:
        return "%s: size %s, Pillow %s" % (name, ours.size, ref.size)
    worst, total, n = 0, 0, 0
    for a, b in zip(ours.getdata(), ref.getdata()):
        for c in range(3):
            d = abs(a[c] - b[c])
            worst = max(worst, d)
            total += d
            n += 1
    mean = total / n
    print("%s -> %dx%d: max %d, mean %.3f" % (name, size[0], size[1], worst, mean))
    if worst > MAX_DIFF or mean > MEAN_DIFF:
        return "%s: differs from Pillow (max %d, mean %.3f)" % (name, worst, mean)
    return None


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, img, size in [
            ("smooth-400x240", smooth(400, 240), (50, 30)),
            ("smooth-400x240-up", smooth(400, 240), (220, 132)),
            ("edges-1000x600", edges(1000, 600), (220, 132)),
            ("edges-1000x600-small", edges(1000, 600), (70, 53)),
            ("edges-40x24-up", edges(40, 24), (100, 60)),
        ]:
            f = compare(name, img, size, tmp)
            if f:
                failures.append(f)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
