// Motion blur. Pass 0 blurs the picture along the screen motion of a point at the assumed depth
// _Distance (reprojected into the previous frame), plus a zoom away from the centre as the bike speeds up;
// it runs at a fraction of the screen size. Pass 1 lays that blur over the full picture, weighted by its
// alpha, so the centre stays sharp and the edges streak. It is marked as an overlay of _BlurTex and does
// nothing else, so the renderer may lay the blur on in its edge filter instead of in a pass of its own.
uniform mat4 _CurrentToPreviousViewProjectionMatrix;
uniform float _Distance;
uniform float _Fade;
uniform sampler2D _MaskTex;
uniform sampler2D _BlurTex;
#pass
void main() {
  vec4 clip = vec4(uv * 2.0 - 1.0, clamp(_Distance, -1.0, 1.0), 1.0);
  vec4 previous = _CurrentToPreviousViewProjectionMatrix * clip;
  vec2 motion = vec2(0.0);
  if (abs(previous.w) > 1e-5) motion = (clip.xy - previous.xy / previous.w) * 0.5;
  motion = clamp(motion, vec2(-0.05), vec2(0.05));
  vec2 fromCentre = uv - vec2(0.5);
  vec2 step = (motion + fromCentre * 0.12 * _Fade) / 8.0;
  // Each pixel starts its taps a different fraction of a step along (interleaved gradient noise), so a
  // sharp edge smears into a soft streak instead of eight distinct copies; the pass's upscale smooths
  // the grain.
  float jitter = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 8; ++i) sum += texture(_MainTex, uv - step * (float(i) + jitter)).rgb;
  float edge = smoothstep(0.1, 0.5, length(fromCentre));
  float strength = clamp(_Fade * edge * texture(_MaskTex, uv).r, 0.0, 1.0);
  fragColor = vec4(sum / 8.0, strength);
}
#pass overlay _BlurTex
void main() {
  // The picture is read texel for texel (this pass writes a picture of its source's size): a plain fetch
  // spares a software rasteriser the filtering of a million reads a frame.
  vec4 picture = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  vec4 blur = texture(_BlurTex, uv);
  fragColor = vec4(mix(picture.rgb, blur.rgb, blur.a), 1.0);
}
